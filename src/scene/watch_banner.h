#pragma once
// The banner over a watched run: "WATCHING NAME" across the foot of the screen and a BACK
// button at its right.
// It is drawn over the game and catches nothing: the run plays its recorded pointer, and a tap
// of the watcher's own on BACK is read beside it (`HitsBack`), so the banner changes nothing of
// the run. It outlives the run's scene loads.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace korvane {

class CanvasScaler;

class WatchBanner : public Component {
  KORVANE_COMPONENT(WatchBanner)
 public:
  Ref<CanvasScaler> scaler;
  Ref<RectTransform> backButton;  // a child of the canvas
  Ref<Text> title;

  // Whether a point of the screen (pixels, y up) falls on the BACK button.
  bool HitsBack(Vector2 screenPixels) const;
};

// Builds the banner for a run of `playerName` into the current engine.
WatchBanner* BuildWatchBanner(const std::string& playerName);

}  // namespace korvane
