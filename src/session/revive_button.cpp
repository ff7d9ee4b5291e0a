/*
 * Opens, animates and resolves the press of one revive button. Start records the layout, writes
 * the lives or starts the countdown, then calls playOpenAnim, which needs the recorded index and
 * size. A press enters ReviveClicked, which revives through MainLoop, at once for a spent life and
 * after the video for `Watch`, or plays a video that grants lives. Tween callbacks hold a Ref to
 * the button and test it, because they can run after the button is gone.
 */
#include "session/revive_button.h"

#include <string>

#include "foundation/localized_text.h"
#include "persistence/player_data_manager.h"
#include "platform/input/input.h"
#include "platform/tween/ease.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vertical_layout_group.h"
#include "services/sdk_manager.h"
#include "session/main_loop.h"
#include "session/revive_manager.h"

namespace korvane {
namespace {

// With no profile the count reads 0, so `Buy` takes its video path.
int32_t Lives() {
  const auto& profile = PlayerDataManager::playerData;
  return profile ? profile->life : 0;
}

// Saves with the change, so a spent life is already stored when the revive begins.
void AddLives(int32_t delta) {
  auto& profile = PlayerDataManager::playerData;
  if (!profile) return;
  profile->life += delta;
  PlayerDataManager::SavePlayerData();
}

// True brings back the ball count of the first touch, false the starting count.
void Revive(bool ifrecord) {
  if (MainLoop* loop = MainLoop::Instance()) loop->reviveNow(ifrecord);
}

// The pack of three lives a completed video grants on an empty `Buy` button.
void GrantLifePack() {
  // The lives go in first: the celebration reads the profile again for its counter, which then
  // goes from 0 to 3.
  AddLives(3);
  if (ReviveManager* manager = ReviveManager::Instance()) manager->buyPackCelebration();
  if (MainLoop* loop = MainLoop::Instance()) loop->programSuccessHapticImpactThisFrame();
}

}  // namespace

void ReviveButton::Start() {
  Transform& t = transform();
  index = t.GetSiblingIndex();
  lastIndex = t.parent() ? t.parent()->childCount() - 1 : 0;
  img = gameObject()->GetComponent<Image>();
  // Must be read before playOpenAnim, whose first callback sets the rectangle to zero.
  if (const RectTransform* rect = gameObject()->GetComponent<RectTransform>()) finalSizeDelta = rect->sizeDelta;
  if (type == ReviveType::Buy && counter) updateBuyCounterText();
  if (type == ReviveType::Watch) updateWatchText();
  const MainLoop* loop = MainLoop::Instance();
  if (loop && !loop->gameConfig.withAds)
    if (Image* image = img.Get()) image->color = Color::White();
  if (Text* caption = subText.Get()) {
    const size_t length = caption->text().size();
    // The two cuts add up: a length of 8 takes 5 off the font size, a length of 12 takes 10.
    if (length > 5) caption->fontSize -= 5;
    if (length > 9) caption->fontSize -= 5;
  }
  playOpenAnim();
}

void ReviveButton::updateBuyCounterText() {
  const int32_t lives = Lives();
  if (Text* shown = counter.Get()) shown->SetText(std::to_string(lives));
  if (Text* caption = subText.Get()) caption->gameObject()->SetActive(lives <= 0);
  // Caption and padding switch on the same test, so the layout matches whether the caption is
  // shown.
  if (auto* layout = gameObject()->GetComponent<VerticalLayoutGroup>()) layout->padding.top = lives <= 0 ? -84 : -17;
}

void ReviveButton::updateWatchText() {
  GameObject* bar = progressBar.Get();
  if (!bar) return;
  bar->SetActive(true);
  Image* fill = progressFill.Get();
  if (!fill) return;
  // The bar fills from 0 to 1 at an even pace and closes the button when full. Without a bar or a
  // fill image there is no countdown, and the button stays until pressed.
  fill->fillAmount = 0;
  Ref<ReviveButton> self = this;
  Tweens::Field(*fill, fill->fillAmount, 1.0f, kWatchSeconds).SetEase(Ease::Linear).OnComplete([self] {
    if (ReviveButton* b = self.Get()) b->closeAnim();
  });
}

// Keeps the rectangle in step with the scale: at scale 0.5, sizeDelta is half of finalSizeDelta.
Tween ReviveButton::animScale(float target, float duration) {
  Ref<ReviveButton> self = this;
  return Tweens::Scale(transform(), target, duration).OnUpdate([self] {
    ReviveButton* b = self.Get();
    if (!b) return;
    if (auto* rect = b->gameObject()->GetComponent<RectTransform>())
      rect->sizeDelta = b->finalSizeDelta * b->transform().localScale().x;
  });
}

void ReviveButton::closeAnim() {
  Ref<ReviveButton> self = this;
  animScale(0, 0.4f).OnComplete([self] {
    // Hidden only once the shrinking has ended; from then on ReviveClicked ignores it.
    if (ReviveButton* b = self.Get()) b->gameObject()->SetActive(false);
  });
}

void ReviveButton::playOpenAnim() {
  gameObject()->SetActive(false);
  // Read before the callback zeroes the scale, since it is the size the button grows back to.
  const float former = transform().localScale().x;
  Ref<ReviveButton> self = this;
  Sequence open = Tweens::Sequence().SetId("ReviveOpenAnim").AppendCallback([self] {
    ReviveButton* b = self.Get();
    if (!b) return;
    b->transform().SetLocalScale({0, 0, 0});
    if (auto* rect = b->gameObject()->GetComponent<RectTransform>()) rect->sizeDelta = {0, 0};
    b->gameObject()->SetActive(true);
    if (Image* image = b->img.Get()) image->color.a = 1;
  });
  open.Append(animScale(former));
  // Only the last sibling goes on to wobble, half a second after it has opened.
  if (index != lastIndex) return;
  open.AppendInterval(0.5f).AppendCallback([self] {
    ReviveButton* b = self.Get();
    if (!b) return;
    Transform& t = b->transform();
    Sequence wobble = Tweens::Sequence().SetId("ReviveLoopAnim").SetTarget(*b);
    // Five turns of 0.1 s end upright, then a rest of 1 s: one loop lasts 1.5 s.
    for (float z : {-10.0f, 10.0f, -10.0f, 10.0f, 0.0f}) wobble.Append(Tweens::LocalRotate(t, {0, 0, z}, 0.1f));
    wobble.AppendInterval(1).SetLoops(kInfiniteLoops);
  });
}

void ReviveButton::playPackAnim() {
  if (Image* image = img.Get()) {
    // Taken before the flash, or the tween would have white as its end colour.
    const Color back = image->color;
    image->color = Color::White();
    Tweens::Field(*image, image->color, back, 0.4f);
  }
  Ref<ReviveButton> self = this;
  Tweens::PunchScale(transform(), {0.2f, 0.2f, 0.2f}, 0.4f, 0, 1).OnComplete([self] {
    if (ReviveButton* b = self.Get()) b->transform().SetLocalScale({1, 1, 1});
  });
}

void ReviveButton::ReviveClicked() {
  // A hidden button was used or ran out: each revives at most once a scene.
  if (!gameObject()->activeInHierarchy()) return;
  const int32_t lives = Lives();
  // `Buy` needs a video only with no lives left, `Watch` in every case.
  const bool video = type == ReviveType::Watch || lives <= 0;
  // No video ready: the button says so and stays; nothing is spent.
  if (video && !AdLayer::IsRewardedVideoAvailable()) {
    if (Text* caption = subText.Get()) {
      caption->SetText(LocalizedText::GetLocalizedText(kNoVideoText));
      caption->gameObject()->SetActive(true);
    }
    return;
  }
  // The button is where the finger pressed it.
  if (MainLoop* loop = MainLoop::Instance()) loop->playCelebrationFx(Input::PointerPosition(), Color::White(), 0.7f);
  // An empty `Buy` stays on screen, because its video grants lives and does not revive: the player
  // presses again to spend one.
  if (type == ReviveType::Watch || lives >= 1) {
    animScale(0);
    gameObject()->SetActive(false);
  }
  AdLayer& ads = SDKManager::GetAdLayer();
  if (type == ReviveType::Watch) {
    // Captures nothing of the button, which is already hidden by the time the video ends.
    ads.SetRewardedCallback([] { Revive(true); });
    ads.ShowRewardedVideo();
  } else if (lives > 0) {
    AddLives(-1);
    Revive(false);
  } else {
    ads.SetRewardedCallback(&GrantLifePack);
    ads.ShowRewardedVideo();
  }
}

}  // namespace korvane
