#include "scene/watch_banner.h"

#include <cmath>

#include "foundation/localized_text.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "scene/ui_elements.h"
#include "scene/ui_layout.h"
#include "ui/leaderboard_view.h"

namespace korvane {
using namespace ui;
namespace {

// Over every page of the game, the quit question's included.
constexpr int kBannerSortingOrder = 100;
constexpr float kBarHeight = 150;
constexpr size_t kNameCharacters = 16;

void Untouchable(GameObject& root) {
  if (auto* graphic = root.GetComponent<Graphic>()) graphic->raycastTarget = false;
  for (GameObject* child : root.transform().children()) Untouchable(*child);
}

}  // namespace

bool WatchBanner::HitsBack(Vector2 p) const {
  const CanvasScaler* s = scaler.Get();
  const RectTransform* r = backButton.Get();
  if (!s || !r) return false;
  const Vector2 screen{static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())};
  const float k = s->ScaleFactorFor(screen);
  // The button's middle, from its anchor in the canvas (the screen in canvas units).
  const Vector2 canvas{screen.x / k, screen.y / k};
  const Vector2 middle{r->anchorMin.x * canvas.x + r->anchoredPosition.x, r->anchorMin.y * canvas.y + r->anchoredPosition.y};
  const Vector2 at{p.x / k, p.y / k};
  return std::abs(at.x - middle.x) <= r->sizeDelta.x / 2 && std::abs(at.y - middle.y) <= r->sizeDelta.y / 2;
}

WatchBanner* BuildWatchBanner(const std::string& playerName) {
  GameObject* root = GameObject::Create("WatchBanner");
  root->SetDontDestroyOnLoad(true);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kBannerSortingOrder;
  auto* scaler = root->AddComponent<CanvasScaler>();
  ConfigureCanvasScaler(*scaler, AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  // Lets every ray through: the run's own taps land where they landed when it was played.
  auto* group = root->AddComponent<CanvasGroup>();
  group->interactable = false;
  group->blocksRaycasts = false;
  Transform& t = root->transform();
  // At the foot of the screen, under the snake: the score and the field ahead stay in view.
  const float y = kBarHeight / 2 + 20;
  Picture(t, "Bar", "RoundedRect", kBadge, kBottom, {0, y}, {1040, kBarHeight});
  const std::string shown = LocalizedText::GetLocalizedText("WATCHING {0}", LeaderboardView::Shortened(playerName, kNameCharacters));
  Text* title = Figure(t, "Title", shown, 56, {0, 0}, {400, y}, {720, 110}, kGold, 5);
  title->richText = false;  // a player's name is shown as chosen
  GameObject* back = PillButton(t, "Back", "BACK", kQuiet, {1, 0}, {-160, y}, {240, 104})->gameObject();
  Untouchable(*root);
  auto* banner = root->AddComponent<WatchBanner>();
  banner->scaler = scaler;
  banner->backButton = back->GetComponent<RectTransform>();
  banner->title = title;
  return banner;
}

}  // namespace korvane
