#pragma once
// The menu's pages and their controls: the shop and options buttons of the start screen with
// the badge that announces an affordable skin, the backdrop behind a page, the skin page (the
// wallet with its ball, a grid of one cell per skin that scrolls with a drag when it does not
// fit, the back control) and the options panel. The shop object itself is made here, dressed
// with the skins of the catalog.
namespace korvane {

class MainLoop;
class ShopManager;
class Transform;
class TuningRecord;
struct SkinCatalog;

ShopManager* BuildShopLayout(Transform& root, MainLoop& loop, SkinCatalog& catalog, TuningRecord& shopTuning);

}  // namespace korvane
