#pragma once
// One revive button of the game-over screen. `Watch` revives after a rewarded video with the
// balls the snake had when it first touched the block that killed it; `Buy` spends a life
// for a fresh snake, or, with no lives left, plays a video that grants a pack of three.
// A button opens (and `Watch` counts its 5 s down) once per scene, the first time the
// game-over screen shows it; the last button of its row wobbles.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace korvane {

enum class ReviveType { Buy = 0, Watch = 1 };

class ReviveButton : public Component {
  KORVANE_COMPONENT(ReviveButton)
 public:
  ReviveType type = ReviveType::Buy;
  Ref<Text> counter;              // the player's lives, on `Buy`
  Ref<Text> subText;              // the caption
  Ref<GameObject> progressBar;    // `Watch`'s countdown
  Ref<Image> progressFill;        // the bar's Filled image
  Ref<Image> img;                 // set at start
  Vector2 finalSizeDelta;         // the rectangle's size as laid out
  int32_t index = 0;              // among the parent's children
  int32_t lastIndex = 0;

  static constexpr float kWatchSeconds = 5;
  // Shown instead of the caption when no video is ready: nothing is spent.
  static constexpr const char* kNoVideoText = "NO VIDEO";

  void ReviveClicked();
  void updateBuyCounterText();
  void updateWatchText();
  void playOpenAnim();
  Tween animScale(float target, float duration = 0.2f);
  void closeAnim();
  // The life pack arrived: a white flash back to the colour and a punch of the scale.
  void playPackAnim();

 protected:
  void Start() override;
};

}  // namespace korvane
