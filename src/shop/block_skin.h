#pragma once
// One cell of the shop grid: a numbered block whose number is the money still needed to
// unlock its skin. A tap on a locked money skin pays the step down to the next level; at
// level 0 the cell unlocks and its skin is selected. A rewarded skin shows a video badge and
// is unlocked by videos. A tap on an unlocked cell selects its skin.
#include <cstdint>
#include <string_view>

#include "level/block.h"
#include "platform/core/game_object.h"

namespace korvane {

class BallDemo;
class Skin;

class BlockSkin : public Block {
  KORVANE_COMPONENT(BlockSkin)
 public:
  int32_t index = 0;  // the place among the grid's cells, and of the skin in the shop's list
  bool isUnlocked = false;
  Ref<GameObject> preview;        // the skin's demo chain: a silhouette while locked
  Ref<GameObject> priceTag;       // under the preview while locked: the price, or the videos asked
  Ref<GameObject> rewardedVideo;  // the video badge; its child text counts the videos left
  Ref<GameObject> loader;         // a spinner; its first child turns while it shows
  Skin* skin = nullptr;
  Vector3 originalScale{1, 1, 1};
  static constexpr std::string_view tapTag = "TapAnim";

  // The last locked cell tapped: the one a completed rewarded video counts for.
  static inline Ref<BlockSkin> LastTap;

  // Shop cells are never recycled by the generator.
  float Extent() const override { return 10000; }
  void OnValueChange() override;

  void OnTap();
  // The displayed, rounded cost of a level: the money a cell shows.
  static int32_t getCost(int32_t level);
  void unlockNow(bool withSelection);
  void updateSelect(bool selected);
  void UpdateRewardedVideoPrice();
  void ShowHideLoader(bool show);
  void playTapAnim();
  void generateTapVFX();
  void playUnlockSound();
  // A preview ball in the cell's skin, or its silhouette while the cell is locked.
  void dressPreviewBall(BallDemo& ball) const;
  void dressPreview();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace korvane
