#pragma once
// A line that tells the player where the daily challenge stands: on the menu's challenge entry,
// today's best and rank (or "VERIFYING..." while a run is being checked); on the game-over
// screen of a challenge run, what the service said of it. It writes its text only when the
// challenge's standing changed, so a frame allocates nothing.
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace korvane {

class DailyStatusLine : public Component {
  KORVANE_COMPONENT(DailyStatusLine)
 public:
  enum class Where { Menu, GameOver };
  Ref<Text> line;
  Where where = Where::Menu;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  int shown_ = -1;        // the standing's version last written
  bool asked_ = false;    // today's standing was asked for in this scene
};

}  // namespace korvane
