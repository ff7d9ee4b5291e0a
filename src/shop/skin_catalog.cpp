/*
 * Builds the skin catalog from the shop's tuning record, checking the count before reading the
 * skins in list order.
 */
#include "shop/skin_catalog.h"

#include <string>

#include "foundation/tuning_file.h"

namespace korvane {

SkinCatalog SkinCatalog::Load(TuningRecord& shop) {
  SkinCatalog catalog;
  const std::vector<TuningRecord*> records = shop.List("skins");
  if (records.empty()) shop.Fail("skins", nlohmann::json::array(), "a list of at least one skin");
  if (records.size() > static_cast<size_t>(kMaxSkins))
    shop.Fail("skins", static_cast<int>(records.size()), "at most " + std::to_string(kMaxSkins) + " skins");
  for (TuningRecord* record : records) {
    // Each skin has its own allocation, so pointers to it stay valid when the vector grows or the
    // catalog moves.
    auto skin = std::make_unique<Skin>();
    skin->ReadTuning(*record);
    catalog.skins.push_back(std::move(skin));
  }
  return catalog;
}

}  // namespace korvane
