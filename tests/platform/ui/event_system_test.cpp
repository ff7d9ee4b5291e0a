#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace korvane {
namespace {

using T = UIEventType;

// Writes down every UI event of the kinds it takes.
class Recorder : public Component, public UIEventHandler {
  KORVANE_COMPONENT(Recorder)
 public:
  UIEventMask mask = ~0u;
  std::vector<T> events;
  UIEventMask HandledUIEvents() const override { return mask; }
  void OnUIEvent(T type, PointerEventData&) override { events.push_back(type); }
  int Count(T type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }
};

// A 270 × 480 screen, one canvas unit a pixel: a full-screen backdrop with a panel over its
// centre (x 85..185, y 190..290) and a side element (x 0..50, y 0..50).
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    AppInfo::SetScreenSize(270, 480);
    es.Reset();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    backdrop = Element(canvas, "Backdrop", {0, 0}, {0, 0}, {1, 1});
    panel = Element(canvas, "Panel", {0, 0}, {100, 100});
    side = Element(canvas, "Side", {-110, -215}, {50, 50});
  }
  GameObject* Element(GameObject* parent, const char* name, Vector2 at, Vector2 size, Vector2 anchorMax = {0.5f, 0.5f}) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    if (anchorMax.x == 1) rt->anchorMin = {0, 0};
    rt->anchorMax = anchorMax;
    o->AddComponent<Image>();
    return o;
  }
  void Frame(bool down, Vector2 at, bool touch = false) {
    UIInputFrame in;
    in.pointerDown = down;
    in.pointerPosition = at;
    in.pointerIsTouch = touch;
    es.Process(in);
  }
  void Tap(Vector2 at) {
    Frame(true, at);
    Frame(false, at);
  }
  static constexpr Vector2 kCentre{135, 240};
  static constexpr Vector2 kSide{25, 25};
  static constexpr Vector2 kEmptyOfPanel{135, 400};  // on the backdrop only

  Engine engine;
  EventSystem& es = EventSystem::Current();
  GameObject* canvas;
  GameObject* backdrop;
  GameObject* panel;
  GameObject* side;
};

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameElement) {
  auto* button = panel->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  auto* under = backdrop->AddComponent<Recorder>();

  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(under->Count(T::PointerClick), 0);  // the top-most element takes it

  // Pressed on the button, released elsewhere: no click anywhere, the button still hears up.
  Frame(true, kCentre);
  EXPECT_TRUE(button->isPressed());
  Frame(true, kEmptyOfPanel);
  Frame(false, kEmptyOfPanel);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(under->Count(T::PointerClick), 0);
  EXPECT_EQ(under->Count(T::PointerDown), 0);

  // Pressed elsewhere, released on the button: no click either.
  Frame(true, kEmptyOfPanel);
  Frame(false, kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EventsGoUpToTheNearestAncestorThatTakesThem) {
  Element(panel, "Icon", {0, 0}, {40, 40});  // on the button, no handler of its own
  auto* button = panel->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  auto* scroller = backdrop->AddComponent<Recorder>();
  scroller->mask = MaskOf(T::Scroll);

  Tap(kCentre);  // on the icon
  EXPECT_EQ(clicks, 1);
  // The backdrop is beside the icon's ancestors, not one of them: a scroll over the icon
  // reaches no one, a scroll over the backdrop reaches it.
  UIInputFrame in;
  in.pointerPosition = kCentre;
  in.scrollDelta = {0, 2};
  es.Process(in);
  EXPECT_EQ(scroller->Count(T::Scroll), 0);
  in.pointerPosition = kEmptyOfPanel;
  es.Process(in);
  EXPECT_EQ(scroller->Count(T::Scroll), 1);
}

struct GroupCase {
  const char* name;
  bool interactable, blocksRaycasts;
  float alpha;
  bool panelClicked, backdropClicked, overUi;
};

TEST_F(EventSystemTest, HitTestsHonourCanvasGroups) {
  const GroupCase cases[] = {
      {"plain group", true, true, 1, true, false, true},
      {"not interactable: catches the pointer, answers nothing", false, true, 1, false, false, true},
      {"not blocking: the pointer reaches what lies below", true, false, 1, false, true, true},
      {"fully transparent: as if not there", true, true, 0, false, true, true},
      {"faint but visible: still there", true, true, 0.05f, true, false, true},
  };
  auto* group = panel->AddComponent<CanvasGroup>();
  auto* top = panel->AddComponent<Recorder>();
  auto* below = backdrop->AddComponent<Recorder>();
  for (const GroupCase& c : cases) {
    group->interactable = c.interactable;
    group->blocksRaycasts = c.blocksRaycasts;
    group->alpha = c.alpha;
    top->events.clear();
    below->events.clear();
    Tap(kCentre);
    EXPECT_EQ(top->Count(T::PointerClick), c.panelClicked ? 1 : 0) << c.name;
    EXPECT_EQ(below->Count(T::PointerClick), c.backdropClicked ? 1 : 0) << c.name;
    EXPECT_EQ(es.IsPointerOverGameObject(), c.overUi) << c.name;
  }
  // With the backdrop gone too, a transparent panel leaves nothing under the pointer.
  backdrop->SetActive(false);
  group->alpha = 0;
  Tap(kCentre);
  EXPECT_FALSE(es.IsPointerOverGameObject());
  EXPECT_FALSE(es.IsPointerOverUIElement(kCentre));
  group->alpha = 1;
  EXPECT_TRUE(es.IsPointerOverUIElement(kCentre));
  EXPECT_FALSE(es.IsPointerOverUIElement(kEmptyOfPanel));
}

// The hit test walks only what leads to an enabled canvas, so canvases that come, go or
// switch during play must be found at once, and a world canvas reached through the plain
// objects above it.
TEST_F(EventSystemTest, CanvasesMadeOrSwitchedDuringPlayAreHitAtOnce) {
  auto* below = panel->AddComponent<Recorder>();
  Frame(false, kCentre);

  GameObject* popup = GameObject::Create("Popup");
  auto* popupCanvas = popup->AddComponent<Canvas>();
  popupCanvas->sortingOrder = 5;
  popup->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  auto* top = Element(popup, "Dialog", {0, 0}, {60, 60})->AddComponent<Recorder>();
  Tap(kCentre);
  EXPECT_EQ(top->Count(T::PointerClick), 1);
  EXPECT_EQ(below->Count(T::PointerClick), 0);

  popupCanvas->SetEnabled(false);
  Tap(kCentre);
  EXPECT_EQ(top->Count(T::PointerClick), 1);
  EXPECT_EQ(below->Count(T::PointerClick), 1);

  popupCanvas->SetEnabled(true);
  Tap(kCentre);
  EXPECT_EQ(top->Count(T::PointerClick), 2);
  EXPECT_EQ(below->Count(T::PointerClick), 1);

  popup->SetActive(false);
  Tap(kCentre);
  EXPECT_EQ(top->Count(T::PointerClick), 2);
  EXPECT_EQ(below->Count(T::PointerClick), 2);

  // An enabled canvas inside a switched-off one stays hidden with it.
  popup->SetActive(true);
  popupCanvas->SetEnabled(false);
  GameObject* inner = GameObject::Create("Inner");
  inner->transform().SetParent(&popup->transform(), false);
  inner->AddComponent<Canvas>();
  auto* hidden = Element(inner, "Hidden", {0, 0}, {60, 60})->AddComponent<Recorder>();
  Tap(kCentre);
  EXPECT_EQ(hidden->Count(T::PointerClick), 0);
  EXPECT_EQ(below->Count(T::PointerClick), 3);

  // With the screen canvases off, a world canvas under a plain object takes the pointer over
  // its element (one world unit, 25 pixels under a camera 10.8 units across, at the screen's
  // centre), while world UI outside a canvas at the same place does not.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  GameObject* eye = GameObject::Create("Main Camera");
  eye->transform().SetPosition({0, 0, -10});
  eye->AddComponent<Camera>()->SetOrthographicSize(9.6f);
  popup->SetActive(false);
  GameObject* world = GameObject::Create("World");
  auto* bare = Element(world, "Bare", {0, 0}, {100, 100})->AddComponent<Recorder>();
  GameObject* sign = GameObject::Create("Sign");
  sign->transform().SetParent(&world->transform(), false);
  sign->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  auto* label = Element(sign, "Label", {0, 0}, {100, 100})->AddComponent<Recorder>();
  Tap(kCentre);
  EXPECT_EQ(label->Count(T::PointerClick), 1);
  EXPECT_EQ(bare->Count(T::PointerClick), 0);
  EXPECT_EQ(below->Count(T::PointerClick), 3);
  EXPECT_TRUE(es.IsPointerOverUIElement(kCentre + Vector2{10, 10}));
  EXPECT_FALSE(es.IsPointerOverUIElement(kCentre + Vector2{20, 0}));
}

TEST_F(EventSystemTest, GroupsAboveMakeButtonsNonInteractableAndGreyThemOut) {
  GameObject* inner = Element(panel, "Inner", {0, 0}, {60, 60});
  auto* button = inner->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  auto* group = panel->AddComponent<CanvasGroup>();
  group->interactable = false;
  engine.Frame(1.0f / 60);
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_EQ(inner->GetComponent<Image>()->stateTint, button->colors.disabledColor);
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  // A group that ignores its parents decides for its subtree.
  auto* own = inner->AddComponent<CanvasGroup>();
  own->ignoreParentGroups = true;
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  // Pressed look while held.
  Frame(true, kCentre);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(inner->GetComponent<Image>()->stateTint, button->colors.pressedColor);
  Frame(false, kCentre);
  EXPECT_EQ(clicks, 2);
  button->interactable = false;
  Tap(kCentre);
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, EnterAndExitFollowTheMovingPointer) {
  auto* p = panel->AddComponent<Recorder>();
  auto* s = side->AddComponent<Recorder>();
  auto* b = backdrop->AddComponent<Recorder>();
  Frame(false, kEmptyOfPanel);
  EXPECT_EQ(b->events, (std::vector<T>{T::PointerEnter}));
  Frame(false, kCentre);
  EXPECT_EQ(p->events, (std::vector<T>{T::PointerEnter}));
  EXPECT_EQ(b->events, (std::vector<T>{T::PointerEnter, T::PointerExit}));
  Frame(false, kCentre);  // staying put sends nothing
  EXPECT_EQ(p->events.size(), 1u);
  Frame(false, kSide);
  EXPECT_EQ(p->events, (std::vector<T>{T::PointerEnter, T::PointerExit}));
  EXPECT_EQ(s->events, (std::vector<T>{T::PointerEnter}));
  // An element inside another: entering the child keeps the parent entered.
  GameObject* child = Element(side, "Child", {0, 0}, {10, 10});
  auto* c = child->AddComponent<Recorder>();
  Frame(false, kSide);
  EXPECT_EQ(c->events, (std::vector<T>{T::PointerEnter}));
  EXPECT_EQ(s->events, (std::vector<T>{T::PointerEnter}));
  Frame(false, {45, 45});
  EXPECT_EQ(c->events, (std::vector<T>{T::PointerEnter, T::PointerExit}));
  EXPECT_EQ(s->events, (std::vector<T>{T::PointerEnter}));
}

TEST_F(EventSystemTest, AFingerHoversOnlyWhileDown) {
  auto* p = panel->AddComponent<Recorder>();
  Frame(true, kCentre, true);
  Frame(false, kCentre, false);  // the finger lifts: the input no longer counts it
  EXPECT_EQ(p->events, (std::vector<T>{T::PointerEnter, T::PointerDown, T::InitializePotentialDrag, T::Select,
                                       T::UpdateSelected, T::PointerUp, T::PointerClick, T::PointerExit,
                                       T::UpdateSelected}));
  Frame(false, kCentre);
  EXPECT_EQ(p->Count(T::PointerEnter), 1);
  Frame(false, {136, 240});  // a mouse moves in
  EXPECT_EQ(p->Count(T::PointerEnter), 2);
}

TEST_F(EventSystemTest, DragFromOneElementAndDropOnAnother) {
  auto* source = side->AddComponent<Recorder>();
  source->mask = MaskOf(T::PointerDown, T::PointerUp, T::PointerClick, T::InitializePotentialDrag, T::BeginDrag,
                        T::Drag, T::EndDrag);
  auto* target = panel->AddComponent<Recorder>();
  target->mask = MaskOf(T::Drop, T::PointerClick);

  Frame(true, kSide);
  Frame(true, {30, 25});  // under the threshold: no drag yet
  Frame(true, {60, 100});
  Frame(true, kCentre);
  Frame(false, kCentre);
  EXPECT_EQ(source->events, (std::vector<T>{T::PointerDown, T::InitializePotentialDrag, T::BeginDrag, T::Drag,
                                            T::Drag, T::PointerUp, T::EndDrag}));
  EXPECT_EQ(target->events, (std::vector<T>{T::Drop}));
}

TEST_F(EventSystemTest, SelectionFollowsPressesAndTakesNavigation) {
  auto* p = panel->AddComponent<Recorder>();
  p->mask = MaskOf(T::Select, T::Deselect, T::UpdateSelected, T::Move, T::Submit, T::Cancel);
  Tap(kCentre);
  EXPECT_EQ(es.currentSelectedGameObject(), panel);
  p->events.clear();
  UIInputFrame in;
  in.pointerPosition = kCentre;
  in.move = MoveDirection::Down;
  in.submit = true;
  in.cancel = true;
  es.Process(in);
  EXPECT_EQ(p->events, (std::vector<T>{T::UpdateSelected, T::Move, T::Submit, T::Cancel}));
  // A press on nothing selectable clears the selection.
  Tap(kSide);
  EXPECT_EQ(p->events.back(), T::Deselect);
  EXPECT_EQ(es.currentSelectedGameObject(), nullptr);

  // Submit on a selected button clicks it.
  auto* button = panel->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  es.SetSelectedGameObject(panel);
  UIInputFrame submit;
  submit.submit = true;
  es.Process(submit);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, HandlersMayHideOrDestroyWhatTheyStandOn) {
  auto* button = panel->AddComponent<Button>();
  button->onClick.AddListener([&] { panel->SetActive(false); });
  panel->AddComponent<Recorder>();
  Frame(false, kCentre);
  Tap(kCentre);
  EXPECT_FALSE(panel->activeInHierarchy());
  // The panel is gone from under the pointer: the backdrop is what it is over now.
  auto* b = backdrop->AddComponent<Recorder>();
  Frame(false, kCentre);
  EXPECT_EQ(b->Count(T::PointerEnter), 1);

  GameObject* doomed = Element(canvas, "Doomed", {0, 0}, {100, 100});
  doomed->AddComponent<Button>()->onClick.AddListener([&] { Destroy(doomed); });
  Tap(kCentre);
  EXPECT_EQ(b->Count(T::PointerExit), 1);  // the new element covers the backdrop
  engine.Frame(1.0f / 60);                 // the destruction takes effect
  Frame(false, kCentre);
  EXPECT_EQ(b->Count(T::PointerEnter), 2);
}

}  // namespace
}  // namespace korvane
