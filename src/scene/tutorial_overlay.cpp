#include "scene/tutorial_overlay.h"

#include <cmath>
#include <string>

#include "foundation/placed_items.h"
#include "level/ball_item.h"
#include "level/level_factories.h"
#include "persistence/player_data_manager.h"
#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/time.h"
#include "platform/render/shape_raster.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/button.h"
#include "scene/field_looks.h"
#include "scene/ui_elements.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "session/tutorial_progress.h"
#include "snake/ball.h"
#include "snake/paddle.h"

namespace korvane {
using namespace ui;
namespace {

constexpr int kTrailDots = 10;
constexpr float kTrailGap = 0.05f;      // seconds between two dots of the finger's trail
constexpr float kSweepSeconds = 2.2f;   // the finger's sweep, left and back
constexpr float kSweepWidth = 200;      // canvas units each side of the sweep's middle
// The card, at the bottom, below the snake: the field ahead of the head stays in view, every
// block's number readable while the player learns to pick the lowest.
constexpr float kCardBottom = 60;
constexpr Vector2 kCardSize{980, 420};
constexpr float kCardTop = kCardBottom + kCardSize.y;     // from the bottom edge
constexpr Vector2 kExample{-130, kCardBottom + 100};      // a step's picture, left of SKIP
constexpr Color kCardInk{kPromptBacking.r, kPromptBacking.g, kPromptBacking.b, 1};
constexpr Color kHintInk{1, 1, 1, 0.8f};
constexpr Color kBlockExample{0.55f, 0.36f, 0.96f, 1};

constexpr SpriteLibrary::Painter kTutorialPainters[] = {
    {"TutorialRing", SpriteLibrary::Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) { return sdf::Ring(p, 0.86f, 0.12f); }},
};

RectTransform* RectOf(GameObject* o) { return o->GetComponent<RectTransform>(); }

// A step over the whole screen: its words on the card, and what it shows under the card.
GameObject* Step(Transform& page, const char* name, const char* title, const char* hint) {
  GameObject* step = Stretch(page, name);
  Label(step->transform(), "Title", title, 62, kBottom, {0, kCardTop - 70}, {900, 90}, kInk, 6);
  Text* words = Label(step->transform(), "Hint", hint, 40, kBottom, {0, kCardTop - 170}, {900, 105}, kHintInk, 4);
  words->wrap = true;  // a long sentence in some languages takes a second line
  step->SetActive(false);
  return step;
}

// Where a step's picture goes, in the card's lower half, left of SKIP.
Transform& ExampleRow(Transform& step) {
  return Element(step, "Example", kBottom, kExample, {480, 120})->transform();
}

// "3 = three balls": the block's number is its price.
void PriceExample(Transform& step) {
  Transform& r = ExampleRow(step);
  Picture(r, "Block", "RoundedRect", kBlockExample, kCentre, {-160, 0}, {110, 110});
  Figure(r, "Value", "3", 70, kCentre, {-160, 0}, {100, 100}, kInk, 6);
  Figure(r, "Equals", "=", 70, kCentre, {-50, 0}, {70, 100}, kInk, 6);
  for (int i = 0; i < 3; ++i)
    Picture(r, "Ball", "Circle", kInk, kCentre, {40 + 70.f * static_cast<float>(i), 0}, {54, 54});
}

// A pickup as the field shows it, a ring round its number, and the balls it gives.
void PickupExample(Transform& step) {
  Transform& r = ExampleRow(step);
  Picture(r, "Pickup", "TutorialRing", kPickupColor, kCentre, {-160, 0}, {110, 110});
  Figure(r, "Value", "5", 56, kCentre, {-160, 0}, {80, 80}, kInk, 5);
  Figure(r, "Equals", "=", 70, kCentre, {-50, 0}, {70, 100}, kInk, 6);
  Figure(r, "Gives", "+5", 70, kCentre, {70, 0}, {110, 100}, kInk, 6);
  Picture(r, "Ball", "Circle", kInk, kCentre, {170, 0}, {54, 54});
}

}  // namespace

int TutorialOverlay::StepAt(float seconds) {
  if (!(seconds >= 0)) return 0;
  const int step = static_cast<int>(seconds / kStepSeconds);
  return step < kSteps ? step : kSteps;
}

void TutorialOverlay::Awake() {
  Ref<TutorialOverlay> self = this;
  runStarted_ = GameEvents::OnRunStarted.Add([self] {
    TutorialOverlay* t = self.Get();
    const auto& profile = PlayerDataManager::playerData;
    if (t && !t->showing_ && profile && TutorialProgress::IsDue(profile->NumberOfGamesCounter)) t->Begin();
  });
}

void TutorialOverlay::OnDestroy() { GameEvents::OnRunStarted.Remove(runStarted_); }

void TutorialOverlay::Begin() {
  GameObject* shown = page.Get();
  if (!shown) return;
  showing_ = true;
  seconds_ = 0;
  step_ = -1;
  if (CanvasGroup* g = group.Get()) g->alpha = 0;
  shown->SetActive(true);
  ShowStep(0);
  TutorialProgress::MarkShown();
}

void TutorialOverlay::Skip() {
  if (!showing_) return;
  TutorialProgress::MarkDone();
  Hide();
}

void TutorialOverlay::Hide() {
  showing_ = false;
  if (GameObject* shown = page.Get()) shown->SetActive(false);
}

void TutorialOverlay::ShowStep(int step) {
  if (step == step_) return;
  step_ = step;
  for (int i = 0; i < kSteps; ++i)
    if (GameObject* s = steps[static_cast<size_t>(i)].Get()) s->SetActive(i == step);
}

void TutorialOverlay::Update() {
  if (!showing_) return;
  // A run lost before the end: the next run shows it again, from its start.
  if (MainLoop::CurrentState() != GameState::Playing) {
    Hide();
    return;
  }
  seconds_ += Time::deltaTime();  // a pause holds it where it is
  const float total = kStepSeconds * kSteps;
  if (seconds_ >= total) {
    TutorialProgress::MarkDone();
    Hide();
    return;
  }
  const float fade = std::fmin(seconds_, total - seconds_) / kFadeSeconds;
  if (CanvasGroup* g = group.Get()) g->alpha = std::fmin(1.0f, fade);
  ShowStep(StepAt(seconds_));
  if (step_ == 0) MoveFinger();
  if (step_ == 2) MarkPickup();
}

void TutorialOverlay::MoveFinger() {
  auto x = [](float t) { return kExample.x + kSweepWidth * std::sin(t * 6.2831853f / kSweepSeconds); };
  if (RectTransform* f = finger.Get()) f->anchoredPosition = {x(seconds_), kExample.y};
  for (size_t i = 0; i < trail.size(); ++i)
    if (RectTransform* dot = trail[i].Get())
      dot->anchoredPosition = {x(seconds_ - kTrailGap * static_cast<float>(i + 1)), kExample.y};
}

void TutorialOverlay::MarkPickup() {
  RectTransform* ring = pickupRing.Get();
  if (!ring) return;
  ring->gameObject()->SetActive(false);
  const Camera* camera = Camera::main();
  const BallItemFactory* items = BallItemFactory::Instance();
  const Paddle* snake = Paddle::Instance();
  const Ball* head = snake ? snake->MainBall() : nullptr;
  if (!camera || !items || !head || head->PoolInstanceIsDestroyed()) return;
  const Vector2 screen{static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())};
  // The lowest pickup ahead of the head and below the score: the next one the snake can reach.
  const float headY = camera->WorldToScreenPoint(head->transform().position()).y;
  bool found = false;
  Vector3 best{};
  ForEachPlaced<BallItem>(items->container.Get(), [&](const BallItem& item) {
    const Vector3 at = camera->WorldToScreenPoint(item.transform().position());
    if (at.x < 0 || at.x > screen.x || at.y <= headY || at.y > screen.y * 0.85f) return;
    if (!found || at.y < best.y) best = at;
    found = true;
  });
  if (!found) return;
  ring->gameObject()->SetActive(true);
  const CanvasScaler* s = scaler.Get();
  const float perUnit = s ? s->ScaleFactorFor(screen) : 1;
  ring->anchoredPosition = {best.x / perUnit, best.y / perUnit};
  const float breathe = 1 + 0.12f * std::sin(seconds_ * 9.0f);
  ring->transform().SetLocalScale({breathe, breathe, 1});
}

TutorialOverlay* BuildTutorialOverlay(Transform& root, CanvasScaler& scaler) {
  SpriteLibrary::Register(kTutorialPainters);
  GameObject* holder = Stretch(root, "Tutorial");
  GameObject* page = Page(holder->transform(), "TutorialUI");
  Transform& p = page->transform();
  // Opaque: a block passing behind never reads through the words.
  Transform& card =
      Picture(p, "Card", "RoundedRect", kCardInk, kBottom, {0, kCardBottom + kCardSize.y / 2}, kCardSize)->transform();
  GameObject* steer = Step(p, "Steer", "HOLD AND DRAG TO STEER", "Your snake fires while you hold");
  GameObject* price = Step(p, "Price", "A BLOCK COSTS ITS NUMBER",
                           "A block's number is what it costs in balls: go for the lowest");
  PriceExample(price->transform());
  GameObject* grow = Step(p, "Grow", "GRAB BALLS TO GROW", "Pickups make your snake longer");
  PickupExample(grow->transform());
  Button* skip = PillButton(card, "Skip", "SKIP", kQuiet, {1, 0}, {-190, 60}, {320, 84});

  auto* overlay = holder->AddComponent<TutorialOverlay>();
  overlay->page = page;
  overlay->group = page->GetComponent<CanvasGroup>();
  overlay->steps = {steer, price, grow};
  overlay->scaler = &scaler;
  // The finger's trail, faint and shrinking behind it, then the finger on top.
  GameObject* sweep = Stretch(steer->transform(), "Sweep");
  for (int i = kTrailDots; i >= 1; --i) {
    const float k = static_cast<float>(i) / kTrailDots;
    const float size = 70 - 45 * k;
    Image* dot = Picture(sweep->transform(), "Trail", "Circle", Color{1, 1, 1, 0.45f * (1 - k) + 0.05f}, kBottom,
                         kExample, {size, size});
    overlay->trail.insert(overlay->trail.begin(), RectOf(dot->gameObject()));
  }
  GameObject* finger = Element(sweep->transform(), "Finger", kBottom, kExample, {110, 110});
  Picture(finger->transform(), "Touch", "Circle", Color{1, 1, 1, 0.85f}, kCentre, {0, 0}, {80, 80});
  Picture(finger->transform(), "Press", "TutorialRing", Color{1, 1, 1, 0.6f}, kCentre, {0, 0}, {110, 110});
  overlay->finger = RectOf(finger);
  // The ring over the nearest pickup, placed in screen terms from the field's bottom left.
  GameObject* marks = Stretch(grow->transform(), "PickupMarks");
  Image* ring = Picture(marks->transform(), "Ring", "TutorialRing", kGold, {0, 0}, {0, 0}, {190, 190});
  ring->gameObject()->SetActive(false);
  overlay->pickupRing = RectOf(ring->gameObject());
  Ref<TutorialOverlay> self = overlay;
  skip->onClick.AddListener([self] {
    if (TutorialOverlay* t = self.Get()) t->Skip();
  });
  page->SetActive(false);
  return overlay;
}

}  // namespace korvane
