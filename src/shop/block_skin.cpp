/*
 * Runs one cell of the shop, which sells the skin at the cell's own place among its siblings. The
 * block's value is the price level: a paid tap lowers it by one, and at 0 the skin unlocks and is
 * selected; a skin with videos left plays a rewarded video instead of taking money. Awake binds
 * index and skin, which Start needs to choose the locked or unlocked look. Levels and the
 * selection frame live in ShopManager, money and the chosen index in the profile.
 */
#include "shop/block_skin.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/localized_text.h"
#include "level/block_color_manager.h"
#include "persistence/player_data_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "services/sdk_manager.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "session/player_manager.h"
#include "session/score_manager.h"
#include "shop/ball_demo.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"

namespace korvane {
namespace {

constexpr Color kVideoOrange{1, 0.59607846f, 0, 1};
// A locked skin's preview: its shape, dark on the cell's colour.
constexpr Color kSilhouette{0.06f, 0.03f, 0.18f, 0.5f};
// One tag for the loaders of all cells, so killing it stops whichever is turning.
constexpr std::string_view kLoaderTag = "LoaderAnim";

void Show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get()) o->SetActive(shown);
}

// With no profile the wallet counts as empty.
int32_t Money() {
  const auto& profile = PlayerDataManager::playerData;
  return profile ? profile->money : 0;
}

}  // namespace

int32_t BlockSkin::getCost(int32_t level) {
  const ShopManager* shop = ShopManager::Instance();
  const int32_t a = shop ? shop->getCost(level) : 0;
  const auto af = static_cast<float>(a);
  // Large prices round up to the next step, middle ones down, small ones up again.
  auto step = [af](float unit) { return static_cast<int64_t>(std::floor(af / unit)) * static_cast<int64_t>(unit); };
  // By example: 1,234,567 becomes 1,300,000; 123,456 becomes 130,000; 12,345 becomes 12,000; 1,234
  // becomes 1,200; 123 becomes 130. A price of 100 or less stays as it is. Where a step is added,
  // an exact multiple still moves up: 200,000 becomes 210,000.
  int64_t cost = a;
  if (a > 1000000) cost = step(100000) + 100000;
  else if (a > 100000) cost = step(10000) + 10000;
  else if (a > 10000) cost = step(1000);
  else if (a > 1000) cost = step(100);
  else if (a > 100) cost = step(10) + 10;
  // Rounding up can pass the 32-bit range: 2,147,483,647 would become 2,147,500,000, so the result
  // is capped.
  return static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX));
}

void BlockSkin::Awake() {
  Block::Awake();
  // The sibling position is the key to the skin list, the stored levels and the profile, so
  // reordering cells changes what each one sells.
  index = transform().GetSiblingIndex();
  const ShopManager* shop = ShopManager::Instance();
  if (shop && index >= 0 && static_cast<size_t>(index) < shop->skins.size()) skin = shop->skins[static_cast<size_t>(index)];
  // The videos still to watch, kept in the profile under the index as text, replace the skin's own
  // count. With no entry the skin's count stands.
  if (const auto& profile = PlayerDataManager::playerData; profile && skin)
    if (const int32_t* left = profile->RewardedVideosLeft.Find(std::to_string(index))) skin->RewardedVideoPrice = *left;
  originalScale = transform().localScale();
}

void BlockSkin::Start() {
  const ShopManager* shop = ShopManager::Instance();
  const int32_t level = shop ? shop->getStoredValue(index) : index;
  SetValue(level);
  // The first cell is open whatever level is stored for it.
  if (level > 0 && index != 0) {
    isUnlocked = false;
    dressPreview();
    UpdateRewardedVideoPrice();
  } else {
    unlockNow(false);
    const auto& profile = PlayerDataManager::playerData;
    // Called for unselected cells too, since it also gives the face its unlocked look.
    updateSelect(profile && profile->currentSkinIndex == index);
  }
}

void BlockSkin::OnDestroy() {
  Tweens::Kill(kLoaderTag);
  Block::OnDestroy();
}

void BlockSkin::OnValueChange() {
  Block::OnValueChange();
  if (const BlockColorManager* colors = BlockColorManager::Instance()) {
    blockColor = colors->GetBlockSkinColor(index);
    if (Image* face = colorImage.Get()) face->color = blockColor;
  }
  // The text is the rounded price of the level, not the level itself.
  if (Text* text = valueTextComponent.Get(); text && !isUnlocked)
    text->SetText(ScoreManager::FullFormat(getCost(Value())));
}

void BlockSkin::UpdateRewardedVideoPrice() {
  const int32_t left = skin ? skin->RewardedVideoPrice : 0;
  GameObject* badge = rewardedVideo.Get();
  if (!badge) return;
  badge->SetActive(left > 0);
  // Badge and price tag exclude each other, and an unlocked cell shows no tag.
  Show(priceTag, !isUnlocked && left <= 0);
  if (left <= 0) return;
  if (Text* count = badge->GetComponentInChildren<Text>(true))
    count->SetText(left == 1 ? LocalizedText::GetLocalizedText("watch 1 video")
                             : LocalizedText::GetLocalizedText("watch {0} videos", std::to_string(left)));
  // The badge stands for the price: the cell shows no money for a rewarded skin.
  if (Text* text = valueTextComponent.Get()) text->SetText("");
}

void BlockSkin::OnTap() {
  ShopManager* shop = ShopManager::Instance();
  if (!shop) return;
  if (isUnlocked) {
    shop->selectThisSkin(*this);
    return;
  }
  if (BlockSkin* last = LastTap.Get()) last->ShowHideLoader(false);
  LastTap = this;
  Log::Info("*************************************************Skin On Tap");

  if (skin && skin->RewardedVideoPrice > 0) {
    // The cell may be gone when the video ends; the shop is told of the completed video even then.
    Ref<BlockSkin> self = this;
    AdLayer& ads = SDKManager::GetAdLayer();
    ads.SetRewardedCallback([self] {
      Log::Info("*************************************************Rewarded Skin");
      Log::Info("*************************************************Showing Ad to unlock skin...");
      if (BlockSkin* cell = self.Get()) cell->generateTapVFX();
      if (ShopManager* s = ShopManager::Instance()) s->RewardedVideoComplete();
    });
    ads.ShowRewardedVideo();
    return;
  }

  // The charge is the drop between two rounded prices, so the wallet loses what the label loses.
  // If the shop's costs for the two levels are 1,234 and 1,150, the label goes from 1,200 to 1,100
  // and the tap costs 100.
  const int32_t step = getCost(Value()) - getCost(Value() - 1);
  MainLoop* loop = MainLoop::Instance();
  // A refused tap returns before the level, the money or the stored value changes.
  if (Money() < step) {
    if (loop) loop->programFailureHapticImpact();
    GameEvents::OnShopSound.Fire(ShopSound::Refused);
    shop->playNotEnoughFundAnim(this);
    return;
  }
  // Lowered only after the step was worked out, because getCost above reads the current value.
  SetValue(Value() - 1);
  if (PlayerManager* wallet = PlayerManager::Instance()) wallet->updateMoney(-step);
  shop->setStoredValue(index, Value());
  shop->updateWalletMoneyDisplayed();
  // The last level gives the unlock's sound and haptics in place of the tap's.
  if (Value() <= 0) {
    unlockNow(true);
  } else {
    playTapAnim();
    generateTapVFX();
    GameEvents::OnShopSound.Fire(ShopSound::Tap);
  }
}

// Start passes false to dress an open cell silently; a purchase passes true, which adds the
// effects and selects the skin.
void BlockSkin::unlockNow(bool withSelection) {
  isUnlocked = true;
  if (Text* text = valueTextComponent.Get()) text->SetText("");
  // Hidden before the effect below, which takes the video colour while the badge is active.
  Show(rewardedVideo, false);
  Show(priceTag, false);
  dressPreview();
  if (!withSelection) return;
  if (MainLoop* loop = MainLoop::Instance()) loop->programSuccessHapticImpactThisFrame();
  playUnlockSound();
  generateTapVFX();
  if (ShopManager* shop = ShopManager::Instance()) shop->selectThisSkin(*this);
}

void BlockSkin::updateSelect(bool selected) {
  ShopManager* shop = ShopManager::Instance();
  if (!shop) return;
  if (Image* face = colorImage.Get()) {
    face->color = shop->unlockedColor;
    if (shop->unlockedBlockSprite) face->sprite = shop->unlockedBlockSprite;
  }
  if (!selected) return;
  // The shop has a single frame, created at the first selection and then moved from cell to cell,
  // so two cells can't be framed at once.
  if (!shop->selector) {
    if (GameObject* model = shop->selectorTemplate.Get()) shop->selector = Engine::Current().Instantiate(*model, &transform());
  }
  if (GameObject* frame = shop->selector.Get()) {
    frame->transform().SetParent(&transform(), false);
    frame->transform().SetLocalPosition({0, 0, 0});
    frame->SetActive(true);
  }
  if (auto& profile = PlayerDataManager::playerData) {
    // The choice is stored here, so the next start finds this cell selected.
    profile->currentSkinIndex = index;
    PlayerDataManager::SavePlayerData();
  }
}

void BlockSkin::ShowHideLoader(bool show) {
  // Also done before showing, so that repeated calls don't stack turns on the wheel.
  Tweens::Kill(kLoaderTag);
  GameObject* spinner = loader.Get();
  if (!spinner) return;
  Transform* wheel = spinner->transform().childCount() > 0 ? spinner->transform().GetChild(0) : nullptr;
  if (show) {
    spinner->SetActive(true);
    if (wheel)
      Tweens::LocalRotate(*wheel, {0, 0, -360}, 1, RotateMode::FastBeyond360)
          .SetRelative()
          .SetEase(Ease::Linear)
          .SetLoops(kInfiniteLoops, LoopType::Incremental)
          .SetUpdate(UpdateType::Fixed)
          .SetId(kLoaderTag);
    return;
  }
  // Back upright, so the next turn starts from the same angle.
  if (wheel) wheel->SetLocalRotation(Quaternion::Identity());
  spinner->SetActive(false);
}

void BlockSkin::playTapAnim() {
  // Quick taps don't pile up: a punch that is still running is left to finish.
  if (Tweens::IsTweening(tapTag)) return;
  transform().SetLocalScale(originalScale);
  Tweens::PunchScale(transform(), {0.2f, 0.2f, 0.2f}, 0.4f, 0, 1).SetId(tapTag);
}

void BlockSkin::generateTapVFX() {
  // Orange while the video badge shows, the cell's own colour otherwise.
  const bool video = rewardedVideo && rewardedVideo->activeSelf();
  Color color = kVideoOrange;
  if (!video)
    if (const BlockColorManager* colors = BlockColorManager::Instance()) color = colors->GetBlockSkinColor(index);
  if (MainLoop* loop = MainLoop::Instance()) loop->playCelebrationFxOnTapPosition(color);
}

void BlockSkin::dressPreview() {
  GameObject* chain = preview.Get();
  if (!chain) return;
  // Locked, the chain sits higher and smaller, clear of the tag beneath it.
  chain->transform().SetLocalScale(isUnlocked ? Vector3{1, 1, 1} : Vector3{0.72f, 0.72f, 1});
  chain->transform().SetLocalPosition(isUnlocked ? Vector3{0, 0, 0} : Vector3{0, 34, 0});
  // Kept between calls: a skin unlocked in play dresses its preview without a new list.
  static std::vector<BallDemo*> balls;
  // The list is shared by all cells and still holds the balls of the last call.
  balls.clear();
  chain->GetComponentsInChildren<BallDemo>(balls);
  for (BallDemo* ball : balls) dressPreviewBall(*ball);
}

void BlockSkin::dressPreviewBall(BallDemo& ball) const {
  if (!skin) return;
  if (isUnlocked) {
    skin->applySkin(ball);
    return;
  }
  // The silhouette takes the skin's shapes without a random pick of its body parts: the play's
  // random sequence must not depend on which cells the page shows locked.
  Image* image = ball.img.Get();
  if (!image) return;
  // Order of choice: the tail's own shape, then the first body part, then the default ball. A main
  // ball skips all three for MainBall.
  const Ref<Sprite>& body = ball.isTail && skin->TailBall ? skin->TailBall
                            : skin->withBodyParts && !skin->DefaultBallParts.empty() ? skin->DefaultBallParts.front()
                                                                                      : skin->DefaultBall;
  if (Sprite* shape = (ball.type == BallType::MainBall ? skin->MainBall : body).Get()) {
    image->sprite = shape;
    Skin::resizeBallToNewImage(ball);
  }
  // Applied even when no shape was found, so a locked ball keeps its sprite but is still dark.
  image->color = kSilhouette;
}

void BlockSkin::playUnlockSound() { GameEvents::OnShopSound.Fire(ShopSound::Unlock); }

}  // namespace korvane
