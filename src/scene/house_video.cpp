/*
 * Runs a timed break over the whole screen and reports how it ended. Play builds the screen, stops
 * the game's clock and starts a countdown; the last step of the countdown, the close button and
 * CloseIfPlaying all finish through End. The screen reference doubles as the playing flag, while a
 * static pointer lets CloseIfPlaying find the running break.
 */
#include "scene/house_video.h"

#include <string>

#include "foundation/localized_text.h"
#include "level/hsb_color.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "scene/ui_elements.h"
#include "scene/ui_layout.h"

namespace korvane {
using namespace ui;
namespace {

// Play tags the countdown with this id and End kills it by the same id.
constexpr const char* kCountdownId = "HouseVideoCountdown";

// Every tween of the break runs in real time: the game's clock stands still meanwhile.
template <typename T>
T Unscaled(T tween) {
  return tween.SetUpdate(UpdateType::Normal, true);
}

// The card: a line of numbered blocks in the game's colours and a snake of balls that climbs
// towards the weakest one, over and over.
void Card(Transform& screen) {
  Transform& card = Picture(screen, "Card", "RoundedRect", kCard, kCentre, {0, 40}, {900, 1100})->transform();
  Figure(card, "Title", "KORVANE", 120, kTop, {0, -110}, {860, 150}, kGold, 8);
  Label(card, "Tagline", "break through. climb on.", 48, kTop, {0, -210}, {860, 70}, Color{1, 1, 1, 0.8f}, 3);
  static constexpr int kValues[] = {12, 3, 27, 8, 45};
  for (int i = 0; i < 5; ++i) {
    const float x = (static_cast<float>(i) - 2) * 160;
    const float t = static_cast<float>(kValues[i]) / 50.0f;
    // Low values sit near red and high ones near blue: 3 gives t = 0.06 and a hue of about 349
    // degrees, 45 gives 0.9 and 198.
    Color c = HSBColor{(360 - 180 * t) / 360, 0.83f, 1, 1}.ToColor();
    Transform& block = Picture(card, "Block", "RoundedRect", c, kCentre, {x, 170}, {150, 150})->transform();
    Figure(block, "Value", std::to_string(kValues[i]), 70, kCentre, {0, 0}, {150, 150}, kInk, 5);
  }
  for (int i = 0; i < 6; ++i) {
    // x = -160 is the column of the second block, the 3, which is the lowest value.
    Transform& ball = Picture(card, "Ball", "Circle", kInk, kCentre, {-160, -120 - 70.0f * static_cast<float>(i)},
                              {60, 60})->transform();
    Unscaled(Tweens::LocalMoveY(ball, 110, 0.9f).SetRelative().SetEase(Ease::InOutSine))
        .SetLoops(kInfiniteLoops, LoopType::Yoyo);
  }
}

}  // namespace

HouseVideo::~HouseVideo() {
  if (playing_ == this) playing_ = nullptr;
}

bool HouseVideo::Play(std::function<void(VideoEnd)> onEnd) {
  if (IsPlaying()) return false;
  // Stored only after the check, so a refused call cannot replace the running break's callback.
  onEnd_ = std::move(onEnd);
  GameObject* screen = GameObject::Create("HouseVideo");
  screen->SetDontDestroyOnLoad(true);
  screen->AddComponent<Canvas>()->sortingOrder = 100;
  ConfigureCanvasScaler(*screen->AddComponent<CanvasScaler>(), AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  Transform& s = screen->transform();
  // Opaque and catching the pointer: the break takes every touch.
  Stretch(s, "Backdrop")->AddComponent<Image>()->color = Color{0.03f, 0.02f, 0.10f, 1};
  Card(s);
  Text* countdown = Figure(s, "Countdown", "", 64, kBottom, {0, 250}, {900, 90}, kInk, 5);
  Label(s, "Caption", "REWARD AT THE END", 40, kBottom, {0, 180}, {900, 60}, kGold, 3);
  Button* close = PillButton(s, "Close", "", Color{1, 1, 1, 0.18f}, Vector2{1, 1}, {-110, -110}, {130, 130});
  Picture(close->transform(), "Icon", "IconClose", kInk, kCentre, {0, 0}, {80, 80});
  close->onClick.AddListener([this] { End(VideoEnd::Closed); });
  screen_ = screen;
  playing_ = this;
  // Read before the clock is stopped, so a game that was already paused or slowed returns to that
  // same speed.
  timeScaleBefore_ = Time::timeScale();
  Time::SetTimeScale(0);

  Ref<Text> label = countdown;
  Sequence steps = Unscaled(Tweens::Sequence().SetId(kCountdownId));
  // With five seconds, "5" shows at once, "1" after four seconds, and the completed end follows at
  // five.
  for (int left = kSeconds; left > 0; --left)
    steps.AppendCallback([label, left] {
      if (Text* t = label.Get()) t->SetText(LocalizedText::GetLocalizedText("Your reward in {0}", std::to_string(left)));
    }).AppendInterval(1);
  steps.AppendCallback([this] { End(VideoEnd::Completed); });
  return true;
}

void HouseVideo::End(VideoEnd end) {
  if (!IsPlaying()) return;
  // Without this, a break closed early would still have its countdown running towards the
  // completed end.
  Tweens::Kill(kCountdownId);
  if (GameObject* screen = screen_.Get()) Destroy(screen);
  screen_.Reset();
  playing_ = nullptr;
  Time::SetTimeScale(timeScaleBefore_);
  // The callback is moved out and runs last, with the state cleared and the clock restored, so it
  // may start another break; the check at the top keeps a second End from reporting twice.
  std::function<void(VideoEnd)> done = std::move(onEnd_);
  onEnd_ = nullptr;
  if (done) done(end);
}

bool HouseVideo::CloseIfPlaying() {
  if (!playing_ || !playing_->IsPlaying()) return false;
  playing_->End(VideoEnd::Closed);
  return true;
}

}  // namespace korvane
