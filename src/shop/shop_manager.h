#pragma once
// The shop: the skin list and its price table, the selected skin, the wallet shown on the
// skin page with a ball in the current skin, the shake when a payment cannot be covered, and
// the menu's question whether the money now pays for a new skin.
//
// Every skin index has a price level in the profile's shopValues (skin i starts at level i);
// each paid tap on a locked cell lowers it by one and level 0 is unlocked. Skin 0 is always
// unlocked. A skin with rewarded videos is unlocked by watching them instead.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite.h"
#include "platform/ui/text.h"

namespace korvane {

class BallDemo;
class BlockSkin;
class Skin;
class TuningRecord;

class ShopManager : public Component {
  KORVANE_COMPONENT(ShopManager)
 public:
  // The live shop of the scene; none once it has gone with its scene.
  static ShopManager* Instance() { return instance.Get(); }

  Ref<BlockSkin> selectedSkin;
  Ref<GameObject> selector;  // the frame on the selected cell, made from selectorTemplate
  Ref<Sprite> unlockedBlockSprite;
  Color unlockedColor = Color::White();
  Ref<BallDemo> walletBallDemo;
  Ref<Text> walletMoney;
  Ref<GameObject> selectorTemplate;
  std::vector<Skin*> skins;  // a skin's place here is its index
  std::vector<int32_t> prices;
  int32_t firstPrice = 2500;
  float priceFactor = 1.066f;
  int32_t nPrice = 4000;
  Vector3 fundWalletPosition;  // the wallet text's resting place, once the first shake knows it
  bool fundWalletPositionKnown = false;
  std::string fundWalletTag = "FundWalletAnim";
  std::string fundBlockTag = "FundBlockAnim";

  // The class-wide values of the shop and its widgets (tests).
  static void ResetStatics();

  // The price tuning of data/skins.json.
  void ReadTuning(TuningRecord& record);

  // prices[0] = 0, prices[1] = firstPrice, then nPrice + priceFactor × the previous, in single
  // precision, rounded half to even; n + 5 entries for n skins.
  void calculatePrices();
  // The raw price of a level: 0 below 0. Levels past the table continue its formula, so that
  // the question after the last real skin (level 50, or the first index without a skin) has
  // an answer.
  int32_t getCost(int32_t level) const;
  int32_t getStoredValue(int32_t index) const;
  void setStoredValue(int32_t index, int32_t level);
  void selectThisSkin(BlockSkin& cell);
  bool newItemPurchasable() const;
  bool newItemPurchasableNotNotifiedYet() const;
  void updateWalletMoneyDisplayed();
  // The wallet flashes orange and shakes, and so does the cell when one is given.
  void playNotEnoughFundAnim(BlockSkin* cell);
  // A rewarded video asked for by the last tapped cell played to its end.
  void RewardedVideoComplete();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The first locked level after skin 0, and its index: level 50 at the list's length when
  // every entry is unlocked.
  struct Candidate {
    int32_t index;
    int32_t level;
  };
  static Candidate NextLocked();

  static inline Ref<ShopManager> instance;
};

}  // namespace korvane
