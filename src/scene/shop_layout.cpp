#include "scene/shop_layout.h"

#include <algorithm>
#include <string>

#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "scene/ui_elements.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "shop/ball_demo.h"
#include "shop/block_skin.h"
#include "shop/shop_manager.h"
#include "shop/skin_catalog.h"
#include "ui/drag_scroll.h"
#include "ui/notification_shake.h"
#include "ui/ui_panel.h"

namespace korvane {
using namespace ui;
namespace {

// The page is laid out on a frame at least 1080 × 1920 units, scaled to fit the canvas: a
// phone shows it as it is, a wider screen gets more columns.
constexpr Vector2 kFrame{1080, 1920};
constexpr int kMinColumns = 4, kMaxColumns = 6;
constexpr float kCell = 220, kGap = 26, kSide = 64;
constexpr float kTopBar = 330, kBottomBar = 260;
constexpr Color kUnlocked{0.16f, 0.10f, 0.36f, 1};
constexpr Color kBar{0.07f, 0.04f, 0.19f, 0.97f};
constexpr Color kNew{0.93f, 0.2f, 0.36f, 1};
constexpr Color kRound{1, 1, 1, 0.18f};
constexpr Color kTag{0.05f, 0.03f, 0.16f, 0.85f};

// A demo ball: a picture whose role comes from this template.
BallDemo* DemoBall(Transform& parent, const char* name, BallType role, Vector2 position, float size, bool dance) {
  GameObject* o = Element(parent, name, kCentre, position, {size, size});
  auto* image = o->AddComponent<Image>();
  image->sprite = SpriteLibrary::Get("Ball");
  image->raycastTarget = false;
  auto* demo = o->AddComponent<BallDemo>();
  demo->img = image;
  demo->type = role;
  demo->withDanceAnim = dance;
  return demo;
}

// One cell: a rounded block with its cost, the skin's chain of demo balls (shown unlocked),
// and the video badge of a rewarded skin.
void Cell(Transform& grid, int i, int columns) {
  const int row = i / columns, column = i % columns;
  const float width = static_cast<float>(columns) * kCell + static_cast<float>(columns - 1) * kGap;
  const Vector2 at{-width / 2 + kCell / 2 + static_cast<float>(column) * (kCell + kGap),
                   -kCell / 2 - static_cast<float>(row) * (kCell + kGap)};
  GameObject* o = Element(grid, "Cell", kTop, at, {kCell, kCell});
  auto* face = o->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("RoundedRect");
  face->type = Image::Type::Sliced;
  auto* button = o->AddComponent<Button>();

  // The skin's head and a few body balls: in its colours once unlocked, a silhouette before.
  GameObject* preview = Element(o->transform(), "Preview", kCentre, {0, 0}, {kCell, kCell});
  static constexpr int kChain = 4;
  for (int b = 0; b < kChain; ++b) {
    BallDemo* demo = DemoBall(preview->transform(), "Ball", b == 0 ? BallType::MainBall : BallType::Default,
                              {0, 66 - 44.0f * static_cast<float>(b)}, 46, true);
    demo->isTail = b == kChain - 1;
  }
  // A locked cell's price, or the videos it asks for, on a tag under the preview.
  GameObject* tag = Element(o->transform(), "PriceTag", kBottom, {0, 40}, {kCell - 24, 64});
  auto* tagFace = tag->AddComponent<Image>();
  tagFace->sprite = SpriteLibrary::Get("RoundedRect");
  tagFace->type = Image::Type::Sliced;
  tagFace->color = kTag;
  tagFace->raycastTarget = false;
  Text* cost = Figure(tag->transform(), "Value", "", 44, kCentre, {0, 0}, {kCell - 40, 60}, kInk, 4);
  GameObject* video = Element(o->transform(), "Video", kCentre, {0, 0}, {kCell, kCell});
  Picture(video->transform(), "Icon", "IconVideo", kInk, {1, 1}, {-34, -30}, {52, 52});
  Picture(video->transform(), "Tag", "RoundedRect", kTag, kBottom, {0, 44}, {kCell - 24, 76});
  Text* videos = Figure(video->transform(), "Count", "", 30, kBottom, {0, 44}, {kCell - 40, 72}, kGold, 3);
  videos->wrap = true;
  video->SetActive(false);

  auto* cell = o->AddComponent<BlockSkin>();
  cell->colorImage = face;
  cell->valueTextComponent = cost;
  cell->preview = preview;
  cell->priceTag = tag;
  cell->rewardedVideo = video;
  Ref<BlockSkin> self = cell;
  button->onClick.AddListener([self] {
    if (BlockSkin* c = self.Get()) c->OnTap();
  });
}

// A round icon button of the start screen.
Button* RoundButton(Transform& parent, const char* name, const char* icon, Vector2 anchor, Vector2 position) {
  GameObject* o = Element(parent, name, anchor, position, {170, 170});
  auto* face = o->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("Circle");
  face->color = kRound;
  Picture(o->transform(), "Icon", icon, kInk, kCentre, {0, 0}, {96, 96})->raycastTarget = false;
  return o->AddComponent<Button>();
}

// The red "NEW" badge on a shop button: it grows in and shakes while shown; a tap on it notes
// the skin as announced and opens the skin page.
GameObject* NewSkinBadge(Transform& button, const Ref<MainLoop>& session) {
  GameObject* holder = Element(button, "Notifications", kCentre, {62, 62}, {90, 90});
  GameObject* badge = Element(holder->transform(), "Badge", kCentre, {0, 0}, {90, 90});
  auto* dot = badge->AddComponent<Image>();
  dot->sprite = SpriteLibrary::Get("Circle");
  dot->color = kNew;
  Text* label = Label(badge->transform(), "New", "NEW", 30, kCentre, {0, 0}, {90, 50}, kInk, 3);
  label->gameObject()->SetActive(false);
  badge->transform().SetLocalScale({0, 0, 0});
  auto* shake = badge->AddComponent<NotificationShake>();
  shake->NewText = label;
  shake->OpenShop.AddListener([session] {
    if (MainLoop* m = session.Get()) m->openDirectToShop();
  });
  Ref<NotificationShake> shaker = shake;
  badge->AddComponent<Button>()->onClick.AddListener([shaker] {
    if (NotificationShake* s = shaker.Get()) s->OnClick();
  });
  return holder;
}

// The start screen's corner buttons and the badge on the shop's.
void MenuButtons(MainLoop& loop) {
  GameObject* start = loop.StartGameUI.Get();
  if (!start) return;
  Ref<MainLoop> session = &loop;
  Button* shop = RoundButton(start->transform(), "ShopButton", "IconShop", {0, 0}, {150, 150});
  shop->onClick.AddListener([session] {
    if (MainLoop* m = session.Get(); m && m->GetGameState() == GameState::Menu) m->showSkinPage();
  });
  Button* options = RoundButton(start->transform(), "OptionsButton", "IconSettings", {1, 0}, {-150, 150});
  options->onClick.AddListener([session] {
    if (MainLoop* m = session.Get(); m && m->GetGameState() == GameState::Menu) m->showOptionPage();
  });

  GameObject* holder = NewSkinBadge(shop->transform(), session);
  holder->SetActive(false);
  loop.Notifications = holder;

  // The game-over screen's own shop button, in its top corner, clear of the middle where a
  // tap continues; it shows only when the screen announces a skin.
  if (GameObject* over = loop.GameOverUI.Get()) {
    Button* overShop = RoundButton(over->transform(), "NotificationsGameOverScreen", "IconShop", {1, 1}, {-150, -150});
    GameObject* badge = NewSkinBadge(overShop->transform(), session);
    Ref<NotificationShake> shaker = badge->GetComponentInChildren<NotificationShake>(true);
    overShop->onClick.AddListener([shaker] {
      if (NotificationShake* s = shaker.Get()) s->OnClick();
    });
    overShop->gameObject()->SetActive(false);
    loop.NotificationsGameOverScreen = overShop->gameObject();
  }
}

}  // namespace

ShopManager* BuildShopLayout(Transform& root, MainLoop& loop, SkinCatalog& catalog, TuningRecord& shopTuning) {
  MenuButtons(loop);

  GameObject* backdrop = Page(root, "PageBackground");
  auto* shade = Stretch(backdrop->transform(), "Shade")->AddComponent<Image>();
  shade->color = Color{0.03f, 0.02f, 0.10f, 1};  // the paused field and the demo snake stay hidden
  backdrop->SetActive(false);
  loop.pageBackground = backdrop;

  // The shop before its page: its creation restores the skin in use before the snake starts.
  GameObject* shopObject = GameObject::Create("ShopManager");
  shopObject->SetActive(false);
  auto* shop = shopObject->AddComponent<ShopManager>();
  shop->ReadTuning(shopTuning);
  for (const auto& skin : catalog.skins) shop->skins.push_back(skin.get());
  shop->unlockedBlockSprite = SpriteLibrary::Get("RoundedRect");
  shop->unlockedColor = kUnlocked;

  // Built switched off: the cells wake when the page first shows, with the shop awake.
  GameObject* page = Page(root, "ShopPage");
  page->SetActive(false);
  // The canvas in its own units, and the frame that fits it.
  Vector2 canvas = kFrame;
  if (const CanvasScaler* scaler = root.gameObject()->GetComponent<CanvasScaler>()) {
    const Vector2 screen{static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())};
    if (const float f = scaler->ScaleFactorFor(screen); f > 0 && screen.x > 0 && screen.y > 0) canvas = screen / f;
  }
  const float fit = std::min(canvas.x / kFrame.x, canvas.y / kFrame.y);
  const Vector2 frameSize = canvas / fit;
  GameObject* frameObject = Element(page->transform(), "Frame", kCentre, {0, 0}, frameSize);
  frameObject->transform().SetLocalScale({fit, fit, 1});
  Transform& p = frameObject->transform();
  // The grid under the bars: the bars draw over the cells that scroll beneath them.
  GameObject* viewport = Stretch(p, "Viewport");
  viewport->AddComponent<Image>()->color = Color::Clear();
  auto* scroll = viewport->AddComponent<DragScroll>();
  const int n = static_cast<int>(shop->skins.size());
  const int columns =
      std::clamp(static_cast<int>((frameSize.x - 2 * kSide + kGap) / (kCell + kGap)), kMinColumns, kMaxColumns);
  const int rows = (n + columns - 1) / columns;
  GameObject* grid = Element(viewport->transform(), "Grid", kTop, {0, -kTopBar - 20}, {frameSize.x, 0});
  for (int i = 0; i < n; ++i) Cell(grid->transform(), i, columns);
  scroll->content = grid->GetComponent<RectTransform>();
  scroll->contentHeight = static_cast<float>(rows) * (kCell + kGap) + 40;
  scroll->viewportHeight = frameSize.y - kTopBar - kBottomBar;

  GameObject* frame = Element(p, "Selector", kCentre, {0, 0}, {kCell + 28, kCell + 28});
  auto* frameImage = frame->AddComponent<Image>();
  frameImage->sprite = SpriteLibrary::Get("CellFrame");
  frameImage->type = Image::Type::Sliced;
  frameImage->color = kGold;
  frameImage->raycastTarget = false;
  frame->SetActive(false);
  shop->selectorTemplate = frame;

  GameObject* top = Element(p, "TopBar", kTop, {0, -kTopBar / 2}, {frameSize.x, kTopBar});
  top->AddComponent<Image>()->color = kBar;
  Label(top->transform(), "Title", "SKINS", 96, kCentre, {0, 60}, {800, 120}, kGold, 7);
  // The wallet reads as coins: the coin and the amount in gold on one pill. The skin in use
  // stands beside the title, away from the amount, so that it never reads as a second currency.
  GameObject* wallet = Element(top->transform(), "Wallet", kCentre, {0, -70}, {520, 110});
  Picture(wallet->transform(), "Pill", "RoundedRect", kTag, kCentre, {0, 0}, {520, 110});
  Picture(wallet->transform(), "Coin", "IconCoin", kGold, kCentre, {-190, 0}, {84, 84});
  shop->walletMoney = Figure(wallet->transform(), "Money", "0", 76, kCentre, {40, 0}, {380, 100}, kGold, 6);
  shop->walletBallDemo = DemoBall(top->transform(), "WalletBall", BallType::MainBall, {-250, 60}, 90, false);
  shop->walletBallDemo->img->color = shop->walletBallDemo->mainBallOrange;  // the plain look's head

  GameObject* bottom = Element(p, "BottomBar", kBottom, {0, kBottomBar / 2}, {frameSize.x, kBottomBar});
  bottom->AddComponent<Image>()->color = kBar;
  Ref<MainLoop> session = &loop;
  PillButton(bottom->transform(), "Close", "BACK", Color{0.30f, 0.24f, 0.52f, 1}, kCentre, {0, 0}, {520, 140})
      ->onClick.AddListener([session] {
        if (MainLoop* m = session.Get()) m->closeCurrentPage();
      });
  loop.pageSkins = page;

  // The pages draw over the start and game-over screens, under the panels that open over any
  // screen (the offline reward, the pause, the notice).
  if (GameObject* over = loop.GameOverUI.Get(); over && over->transform().parent() == &root) {
    int at = over->transform().GetSiblingIndex() + 1;
    for (GameObject* o : {backdrop, page}) o->transform().SetSiblingIndex(at++);
    // The options page, then the pages it opens over itself.
    if (OptionsUI* options = loop.OptionsPage.Get())
      for (Component* c : {static_cast<Component*>(options), static_cast<Component*>(options->signInView.Get()),
                           static_cast<Component*>(options->leaderboardView.Get())})
        if (c) c->transform().SetSiblingIndex(at++);
  }
  shopObject->SetActive(true);
  return shop;
}

}  // namespace korvane
