/*
 * Keeps one callback for the whole program, which SetPlayer replaces and Play calls with the cue
 * and object.
 */
#include "ui/ui_cues.h"

namespace korvane::UICues {
namespace {

Player& Registered() {
  static Player player;
  return player;
}

}  // namespace

void SetPlayer(Player player) { Registered() = std::move(player); }

void Play(std::string_view cue, std::string_view object) {
  if (const Player& player = Registered()) player(cue, object);
}

}  // namespace korvane::UICues
