#pragma once
// Every skin of the shop, read once from data/skins.json ("ShopManager" record, "skins" list)
// and kept for the whole process: skins are shared designer assets, and the state they carry
// (the in-turn body part, a rewarded skin's videos left) outlives scene loads.
#include <memory>
#include <vector>

#include "shop/skin.h"

namespace korvane {

class TuningRecord;

struct SkinCatalog {
  // The shop holds at most this many skins: the profile keeps one price level for each.
  static constexpr int kMaxSkins = 60;

  std::vector<std::unique_ptr<Skin>> skins;

  // Throws TuningError naming the file, the field and the value of a bad skin, and for an
  // empty list or more than kMaxSkins. Sprite names must be registered already.
  static SkinCatalog Load(TuningRecord& shop);
};

}  // namespace korvane
