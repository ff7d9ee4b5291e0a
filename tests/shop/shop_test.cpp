// The shop on the real scene: prices, paying a cell down, refused payments, rewarded skins,
// the badge's way into the shop, and a skin worn by the snake.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "persistence/player_data_manager.h"
#include "platform/tween/tweens.h"
#include "scene/scene_fixture.h"
#include "services/ad_layer.h"
#include "services/scripted_ad_provider.h"
#include "session/main_loop.h"
#include "shop/block_skin.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"
#include "shop/skin_catalog.h"
#include "platform/input/input.h"
#include "platform/render/sprite_library.h"
#include "scene/game_sprites.h"
#include "ui/drag_scroll.h"
#include "snake/ball.h"
#include "snake/ball_movement.h"
#include "ui/notification_shake.h"

namespace korvane {
namespace {

class ShopTest : public SceneFixture {
 protected:
  ShopTest() { parts.level = false; }
  void TearDown() override { AdLayer::SetProvider(nullptr); }

  ShopManager& shop() { return *ShopManager::Instance(); }
  KorvanePlayerData& profile() { return *PlayerDataManager::playerData; }
  void OpenShop() {
    loop().showSkinPage();
    Frame(30);
  }
  BlockSkin& cell(int index) {
    std::vector<BlockSkin*> cells;
    loop().pageSkins->GetComponentsInChildren<BlockSkin>(cells);
    for (BlockSkin* c : cells)
      if (c->index == index) return *c;
    ADD_FAILURE() << "no cell " << index;
    return *cells.front();
  }
  // A money skin of the shipped list, and a rewarded one.
  int MoneySkin(int minIndex) {
    for (size_t i = static_cast<size_t>(minIndex); i < shop().skins.size(); ++i)
      if (shop().skins[i]->RewardedVideoPrice <= 0) return static_cast<int>(i);
    return -1;
  }
  int RewardedSkin() {
    for (size_t i = 1; i < shop().skins.size(); ++i)
      if (shop().skins[i]->RewardedVideoPrice > 1) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(ShopTest, PricesFollowTheFormulaAndCellsShowThemRounded) {
  Build();
  const std::vector<int32_t> raw{0, 2500, 6665, 11105};
  for (int32_t level = 0; level < 4; ++level) EXPECT_EQ(shop().getCost(level), raw[static_cast<size_t>(level)]);
  EXPECT_EQ(shop().getCost(-1), 0);
  EXPECT_EQ(shop().prices.size(), shop().skins.size() + 5);
  struct Case {
    int32_t level, shown;
  };
  for (Case c : {Case{1, 2500}, Case{2, 6600}, Case{3, 11000}, Case{4, 15000}, Case{5, 20000}, Case{48, 1300000},
                 Case{49, 1300000}})
    EXPECT_EQ(BlockSkin::getCost(c.level), c.shown) << "level " << c.level;
  // Past the table the formula goes on, so the question after the last skin has an answer.
  EXPECT_GT(shop().getCost(60), shop().getCost(59));
}

// A profile may hold any level: the price of the farthest one is there at once, and stays put.
TEST_F(ShopTest, TheFarthestLevelsCostTheMostAPriceCanBe) {
  Build();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(shop().getCost(kMax), kMax);
  EXPECT_EQ(shop().getCost(5000), kMax);
  shop().priceFactor = 1;  // a plain step: the price grows by nPrice a level
  const int32_t last = shop().getCost(static_cast<int32_t>(shop().prices.size()) - 1);
  EXPECT_EQ(shop().getCost(static_cast<int32_t>(shop().prices.size()) + 1), last + 2 * shop().nPrice);
  EXPECT_EQ(shop().getCost(kMax), kMax);
}

TEST_F(ShopTest, APaymentTheWalletCannotCoverShakesAndTakesNothing) {
  Build();
  const int i = MoneySkin(3);
  profile().money = 100;
  OpenShop();
  BlockSkin& c = cell(i);
  const int32_t level = c.Value();
  c.OnTap();
  EXPECT_EQ(profile().money, 100);
  EXPECT_EQ(c.Value(), level);
  EXPECT_EQ(shop().getStoredValue(i), level);
  EXPECT_TRUE(Tweens::IsTweening(shop().fundWalletTag));
  EXPECT_TRUE(Tweens::IsTweening(shop().fundBlockTag));

  // A second refusal in the middle of the first shake starts again from the wallet's rest.
  Transform& wallet = shop().walletMoney->transform();
  const Vector3 rest = shop().fundWalletPosition;
  Frame(7);
  c.OnTap();
  Frame(120);
  EXPECT_EQ(wallet.localPosition(), rest);
  EXPECT_EQ(c.transform().localRotation(), Quaternion::Identity());
  EXPECT_EQ(shop().walletMoney->color, Color::White());
}

TEST_F(ShopTest, WithTheUnlockAllSwitchEveryCellStartsUnlocked) {
  Build();
  loop().gameConfig.unlockAllShop = true;
  OpenShop();
  for (size_t i = 0; i < shop().skins.size(); ++i) EXPECT_TRUE(cell(static_cast<int>(i)).isUnlocked) << i;
}

TEST_F(ShopTest, PayingACellDownUnlocksAndSelectsItAndTheProfileKeepsIt) {
  Build();
  const int i = MoneySkin(3);
  const int32_t level = shop().getStoredValue(i);
  profile().money = 1000000;
  const int32_t start = profile().money;
  OpenShop();
  BlockSkin& c = cell(i);
  std::vector<int32_t> steps;
  for (int32_t n = 0; n < level; ++n) {
    const int32_t before = profile().money;
    c.OnTap();
    steps.push_back(before - profile().money);
  }
  EXPECT_EQ(start - profile().money, BlockSkin::getCost(level));
  ASSERT_EQ(level, 3);  // a fresh profile: skin 3 starts at level 3
  EXPECT_EQ(steps, (std::vector<int32_t>{4400, 4100, 2500}));
  EXPECT_TRUE(c.isUnlocked);
  EXPECT_EQ(shop().selectedSkin.Get(), &c);
  EXPECT_EQ(MainLoop::currentSkin, shop().skins[static_cast<size_t>(i)]);
  EXPECT_EQ(profile().currentSkinIndex, i);

  // A restart: the profile as stored, and the skin in use after the scene comes back.
  const auto stored = PlayerDataManager::LoadStored(false);
  ASSERT_TRUE(stored.profile);
  EXPECT_EQ((*stored.profile->shopValues)[static_cast<size_t>(i)], 0);
  EXPECT_EQ(stored.profile->currentSkinIndex, i);
  MainLoop::currentSkin = nullptr;
  engine.LoadScene("main");
  Frame(2);
  EXPECT_EQ(MainLoop::currentSkin, shop().skins[static_cast<size_t>(i)]);
}

TEST_F(ShopTest, ARewardedCellCountsItsVideosAndUnlocksAfterTheLast) {
  AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(ScriptedAds::Complete, 0.2f));
  Build();
  const int i = RewardedSkin();
  ASSERT_GE(i, 0);
  const int32_t videos = shop().skins[static_cast<size_t>(i)]->RewardedVideoPrice;
  OpenShop();
  BlockSkin& c = cell(i);
  EXPECT_TRUE(c.rewardedVideo->activeSelf());
  c.OnTap();
  Frame(30);
  EXPECT_EQ(*profile().RewardedVideosLeft.Find(std::to_string(i)), videos - 1);
  EXPECT_FALSE(c.isUnlocked);
  for (int32_t n = 1; n < videos; ++n) {
    c.OnTap();
    Frame(30);
  }
  EXPECT_EQ(*profile().RewardedVideosLeft.Find(std::to_string(i)), 0);
  EXPECT_TRUE(c.isUnlocked);
  EXPECT_EQ(shop().getStoredValue(i), 0);
  EXPECT_EQ(profile().currentSkinIndex, i);
  EXPECT_FALSE(c.rewardedVideo->activeSelf());
}

TEST_F(ShopTest, TheMenuBadgeShowsOnlyWhenTheWalletPaysForANewSkin) {
  Build();
  for (bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich" : "poor");
    profile().money = rich ? shop().getCost(1) : shop().getCost(1) - 1;
    loop().Notifications->SetActive(false);
    loop().programNotificationAnim();
    Frame(30);
    EXPECT_EQ(loop().Notifications->activeSelf(), rich);
    EXPECT_EQ(Tweens::IsTweening("NotificationsAnim"), rich);
  }
  // Opening the shop stops the badge's shake, and the play field fades out of sight.
  loop().showSkinPage();
  EXPECT_FALSE(Tweens::IsTweening("NotificationsAnim"));
  Frame(30);
  EXPECT_FALSE(loop().GameCanevas->activeSelf());
  EXPECT_TRUE(BallMovement::paused);
}

TEST_F(ShopTest, ABadgeClickReloadsStraightIntoTheSkinPage) {
  Build();
  profile().money = 1000000;
  EXPECT_TRUE(shop().newItemPurchasable());
  profile().money = shop().getCost(1) - 1;
  EXPECT_FALSE(shop().newItemPurchasable());
  GameObject* badge = loop().Notifications.Get();
  ASSERT_NE(badge, nullptr);
  NotificationShake* shake = badge->GetComponentInChildren<NotificationShake>(true);
  ASSERT_NE(shake, nullptr);
  // The badge names the skin it announces once; the click records it as seen.
  profile().money = 1000000;
  ASSERT_TRUE(shop().newItemPurchasableNotNotifiedYet());
  EXPECT_EQ(NotificationShake::shownForIndex, 1);
  shake->OnClick();
  EXPECT_EQ(profile().ItemsNotified, (std::vector<int32_t>{1}));
  EXPECT_FALSE(shop().newItemPurchasableNotNotifiedYet());
  EXPECT_EQ(NotificationShake::shownForIndex, -1);
  Frame(3);
  EXPECT_TRUE(loop().IsShopManagerOpen());
  EXPECT_FALSE(MainLoop::LoadShopOnOpen);
  EXPECT_FALSE(Tweens::IsTweening("StartAnim"));
}

// A shop with more skins than a phone's page shows: the shipped ones and plain ones after them.
TEST_F(ShopTest, AGridTallerThanThePageScrollsWithADragThatTapsNothing) {
  RegisterGameSprites();
  tuning.skinCatalog = std::make_shared<SkinCatalog>(SkinCatalog::Load(tuning.skins.Record("ShopManager")));
  while (tuning.skinCatalog->skins.size() < 40) {
    auto skin = std::make_unique<Skin>();
    skin->MainBall = skin->DefaultBall = skin->FireBall = SpriteLibrary::Get("Ball");
    tuning.skinCatalog->skins.push_back(std::move(skin));
  }
  Build();
  profile().money = 0;
  OpenShop();
  DragScroll* scroll = loop().pageSkins->GetComponentInChildren<DragScroll>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->MaxOffset(), 0);
  // The second row's first cell (locked), on the 1080 × 1920 screen (y up): the grid starts
  // 350 units below the top, cells are 220 wide, 246 apart.
  const Vector2 at{540 - (4 * 220 + 3 * 26) / 2.0f + 110, 1920 - 350 - 110 - 246};
  auto press = [&](bool down, Vector2 p) {
    Input::SetPointer(down, p.x, p.y);
    Frame();
  };
  press(true, at);
  for (int step = 1; step <= 10; ++step) press(true, at + Vector2{0, 30.0f * static_cast<float>(step)});
  press(false, at + Vector2{0, 300});
  EXPECT_NEAR(scroll->Offset(), 300, 1);
  EXPECT_EQ(BlockSkin::LastTap.Get(), nullptr);  // the drag was no tap

  // A tap where that cell is now: it scrolled up by 300.
  press(true, at + Vector2{0, 300});
  press(false, at + Vector2{0, 300});
  ASSERT_NE(BlockSkin::LastTap.Get(), nullptr);
  EXPECT_EQ(BlockSkin::LastTap->index, 4);
}

TEST_F(ShopTest, TheSnakeWearsTheSelectedSkin) {
  Build();
  const int i = MoneySkin(2);
  profile().money = 1000000;
  OpenShop();
  for (int n = 0; n < 60 && !cell(i).isUnlocked; ++n) cell(i).OnTap();
  const Skin& skin = *shop().skins[static_cast<size_t>(i)];
  loop().closeCurrentPage();
  Frame(3);
  ASSERT_EQ(MainLoop::currentSkin, &skin);
  EXPECT_EQ(head().img->sprite.Get(), skin.MainBall.Get());
  EXPECT_EQ(head().img->color, skin.MainColorized ? skin.MainColor : Color::White());
}

}  // namespace
}  // namespace korvane
