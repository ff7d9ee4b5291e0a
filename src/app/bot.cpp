#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/placed_items.h"
#include "level/ball_item.h"
#include "level/block.h"
#include "level/level_factories.h"
#include "level/spawner.h"
#include "platform/camera/camera.h"
#include "persistence/player_data_manager.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "services/ad_layer.h"
#include "session/revive_manager.h"
#include "session/main_loop.h"
#include "shop/block_skin.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"
#include "snake/field_view.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

constexpr int kTapEveryFrames = 30;
constexpr float kMaxFingerStep = 0.35f;  // world units a frame, about what a thumb does
constexpr float kLookAhead = 14;          // world units above the head
// A head that has not climbed for this long is wedged (under a bar's foot, beside a block): a
// player would steer the other way, and so does the bot, for as long again.
constexpr int kWedgedFrames = 30;
constexpr float kWedgedClimb = 0.1f;  // world units
constexpr int kReviveWaitFrames = 60;     // the revive buttons open, a person reads them
constexpr int kShopLookFrames = 30;       // the skin page fades in, a person looks at it
constexpr int kShopTapEveryFrames = 6;

// The cheapest locked skin bought with money that the wallet covers whole: its index, or -1.
int CheapestAffordableSkin() {
  const ShopManager* shop = ShopManager::Instance();
  const auto& profile = PlayerDataManager::playerData;
  if (!shop || !profile) return -1;
  int best = -1;
  int32_t bestCost = 0;
  for (size_t i = 1; i < shop->skins.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    const int32_t level = shop->getStoredValue(index);
    if (level <= 0 || shop->skins[i]->RewardedVideoPrice > 0) continue;
    const int32_t cost = BlockSkin::getCost(level);
    if (cost <= profile->money && (best < 0 || cost < bestCost)) {
      best = index;
      bestCost = cost;
    }
  }
  return best;
}

// The bot's finger is on a screen of its own, the reference screen, whatever the window: a
// sample of it is converted to the field exactly, so the bot plays the same run on every window
// (the UI sees it at the same place of the window's screen).
constexpr Vector2 kScreen{static_cast<float>(FieldView::kWidthPixels), static_cast<float>(FieldView::kHeightPixels)};

void Feed(bool down, Vector2 at) { Input::SetPointerOn(down, at, FieldView::kWidthPixels, FieldView::kHeightPixels); }

}  // namespace

float Bot::TargetX(Vector3 head) {
  const Spawner* spawner = Spawner::Instance();
  const BlockFactory* blocks = BlockFactory::Instance();
  if (!spawner || !blocks) return head.x;
  const Paddle* snake = Paddle::Instance();
  const int balls = snake ? snake->BallCount() : 0;

  // The next line of blocks above the head.
  float lineY = std::numeric_limits<float>::max();
  ForEachPlaced<Block>(blocks->container.Get(), [&](const Block& b) {
    float y = b.transform().position().y;
    if (y > head.y + 0.5f && y < head.y + kLookAhead) lineY = std::min(lineY, y);
  });

  // A pickup before that line is worth the detour.
  if (const BallItemFactory* items = BallItemFactory::Instance()) {
    float best = std::numeric_limits<float>::max();
    float pickupX = head.x;
    ForEachPlaced<BallItem>(items->container.Get(), [&](const BallItem& item) {
      Vector3 p = item.transform().position();
      if (p.y > head.y + 0.5f && p.y < std::min(lineY, head.y + kLookAhead) && std::fabs(p.x - head.x) < best) {
        best = std::fabs(p.x - head.x);
        pickupX = p.x;
      }
    });
    if (best < std::numeric_limits<float>::max()) return pickupX;
  }
  if (lineY == std::numeric_limits<float>::max()) return head.x;

  // The cheapest column: a gap costs nothing; a block costs its value, and one the snake
  // cannot pay for counts as a wall. Ties go to the nearest column.
  float bestCost = std::numeric_limits<float>::max();
  float bestX = head.x;
  for (int k = 0; k < spawner->column(); ++k) {
    const float x = spawner->ColumnX(k);
    float cost = 0;
    ForEachPlaced<Block>(blocks->container.Get(), [&](const Block& b) {
      Vector3 p = b.transform().position();
      if (std::fabs(p.y - lineY) < 0.5f && std::fabs(p.x - x) < spawner->cellSize.x / 2)
        cost = static_cast<float>(b.Value()) + (b.Value() >= balls ? 1000.0f : 0.0f);
    });
    cost += std::fabs(x - head.x) * 0.01f;
    if (cost < bestCost) {
      bestCost = cost;
      bestX = x;
    }
  }
  return bestX;
}

void Bot::Tap() {
  // Press for one frame, lift, wait: a tap on the tap-to-play or continue control.
  if (framesInState_ % kTapEveryFrames == 0) {
    Feed(true, kScreen / 2);
    down_ = true;
  } else if (down_) {
    Feed(false, kScreen / 2);
    down_ = false;
  }
}

void Bot::Steer() {
  const Camera* camera = Camera::main();
  const Paddle* snake = Paddle::Instance();
  const Ball* head = snake ? snake->MainBall() : nullptr;
  if (!camera || !head) return;
  const Vector3 camPos = camera->transform().position();
  if (!down_ || lifting_) {
    // A fresh press at the centre: the steering follows the finger's travel, not its place.
    fingerWorldX_ = camPos.x;
    lifting_ = false;
  } else {
    const Vector3 h = head->transform().position();
    float step = std::clamp(TargetX(h) - h.x, -kMaxFingerStep, kMaxFingerStep);
    if (framesSinceClimb_ < 0 || h.y > climbMark_ + kWedgedClimb || h.y < climbMark_ - 1) {  // climbing, or a new run
      climbMark_ = h.y;
      framesSinceClimb_ = 0;
    } else if (++framesSinceClimb_ >= kWedgedFrames) {
      backOffFrames_ = kWedgedFrames;
      backOffStep_ = step < 0 ? kMaxFingerStep : -kMaxFingerStep;
      framesSinceClimb_ = 0;
    }
    if (backOffFrames_ > 0) {
      --backOffFrames_;
      step = backOffStep_;
    }
    fingerWorldX_ += step;
  }
  const Vector3 screen = FieldView::ToReferencePixels(*camera, {fingerWorldX_, camPos.y, 0});
  if (screen.x < kScreen.x * 0.05f || screen.x > kScreen.x * 0.95f) {
    // The thumb reached the edge: lift it for a frame and put it down again.
    Feed(false, {screen.x, screen.y});
    down_ = false;
    lifting_ = true;
    return;
  }
  Feed(true, {screen.x, screen.y});
  down_ = true;
}

bool Bot::Revive() {
  if (const AdProvider* ads = AdLayer::Provider(); ads && ads->IsPlaying()) return true;
  const ReviveManager* revive = ReviveManager::Instance();
  const auto& profile = PlayerDataManager::playerData;
  const bool lives = profile && profile->life > 0;
  const bool video = AdLayer::IsRewardedVideoAvailable();
  // Nothing to gain (no video ready, no life): continue at once, as a person would.
  if (!revive || (!lives && !video)) return false;
  // The screen waits for the death's pause; the bot reads it from its appearance.
  const MainLoop* session = MainLoop::Instance();
  if (session && session->GameOverUI && !session->GameOverUI->activeInHierarchy()) {
    framesShown_ = 0;
    return true;
  }
  if (framesShown_++ < kReviveWaitFrames) return true;
  auto offered = [](const Ref<ReviveButton>& b) { return b && b->gameObject()->activeInHierarchy(); };
  auto press = [](const Ref<ReviveButton>& b) {
    if (Button* button = b->gameObject()->GetComponent<Button>(); button && button->IsInteractable())
      button->onClick.Invoke();
  };
  if (offered(revive->watchButton) && !triedWatch_ && video) {
    triedWatch_ = true;
    press(revive->watchButton);
    return true;
  }
  if (!offered(revive->buyButton)) return false;
  if (lives) {
    press(revive->buyButton);
    return true;
  }
  if (triedPack_ || !video) return false;
  triedPack_ = true;
  press(revive->buyButton);
  return true;
}

bool Bot::CollectOfflineReward() {
  const MainLoop* loop = MainLoop::Instance();
  const UIPanel* panel = loop ? loop->MinerUI.Get() : nullptr;
  if (!panel || !panel->IsPanelActive) return false;
  std::vector<Button*> buttons;
  panel->gameObject()->GetComponentsInChildren<Button>(buttons);
  if (buttons.empty()) return false;
  buttons.front()->onClick.Invoke();
  return true;
}

bool Bot::Shop() {
  MainLoop* loop = MainLoop::Instance();
  if (!loop) return false;
  if (!loop->IsShopManagerOpen()) {
    framesInShop_ = 0;
    if (CheapestAffordableSkin() < 0) return false;
    loop->showSkinPage();
    return true;
  }
  ++framesInShop_;
  if (framesInShop_ < kShopLookFrames || framesInShop_ % kShopTapEveryFrames != 0) return true;
  const int target = CheapestAffordableSkin();
  const GameObject* page = loop->pageSkins.Get();
  cells_.clear();
  if (page) page->GetComponentsInChildren<BlockSkin>(cells_);
  for (BlockSkin* cell : cells_)
    if (cell->index == target && !cell->isUnlocked)
      if (Button* button = cell->gameObject()->GetComponent<Button>()) {
        button->onClick.Invoke();
        return true;
      }
  // Nothing more to buy: the last tap unlocked and selected the skin.
  loop->closeCurrentPage();
  return true;
}

void Bot::AfterFrame() {
  const GameState state = MainLoop::CurrentState();
  if (state != lastState_) {
    framesInState_ = 0;
    framesSinceClimb_ = -1;
    if (state == GameState::GameOver) triedWatch_ = triedPack_ = false;
  }
  lastState_ = state;
  if (state == GameState::Menu && (CollectOfflineReward() || Shop())) {
    ++framesInState_;
    return;
  }
  if (state == GameState::Playing) Steer();
  else if (state != GameState::GameOver || !Revive()) Tap();
  ++framesInState_;
}

}  // namespace korvane
