#pragma once
// Interface sounds that no one button makes: a page opening or closing, a switch turned on or
// off. The interface names the cue and its object; the audio, once it has registered a
// player, plays the named event of data/audio.json for them (see docs/audio.md).
#include <functional>
#include <string_view>

namespace korvane::UICues {

using Player = std::function<void(std::string_view cue, std::string_view object)>;
// The one player; an empty one silences the cues.
void SetPlayer(Player player);
void Play(std::string_view cue, std::string_view object);

}  // namespace korvane::UICues
