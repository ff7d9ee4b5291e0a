/*
 * Builds the options, sign-in and leaderboard pages and wires their controls. BuildOptionPages
 * registers the studio mark, lays out the options card, has the other two pages built and hangs
 * their views on the OptionsUI. A click runs from a button's listener to a method of the page, or
 * to a callback on the view that is looked up at the click. The listeners hold a Ref and test it
 * first, so that a click after its target has gone does nothing. ConnectOptionsAudio needs the
 * finished OptionsUI and therefore comes afterwards.
 */
#include "scene/options_layout.h"

#include <array>
#include <utility>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/korvane_audio_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/shape_raster.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "scene/ui_elements.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "ui/leaderboard_view.h"
#include "ui/on_off_button.h"
#include "ui/sign_in_view.h"

namespace korvane {
using namespace ui;
namespace {

constexpr Color kRate{0.95f, 0.55f, 0.20f, 1};
constexpr Color kBoard{0.20f, 0.52f, 0.92f, 1};
constexpr Color kField{0.03f, 0.02f, 0.10f, 0.8f};
constexpr Color kFaint{1, 1, 1, 0.7f};
// The leaderboard's rows: as many as the card holds, under its tabs, at a size that reads from
// arm's length.
constexpr int kBoardRows = 15;
constexpr float kRowHeight = 72, kBoardWidth = 940;

// The studio's mark: a mountain lake in a ring, the peak mirrored in the water.
float StudioMark(Vector2 p, Vector2) {
  using namespace sdf;
  // The first and last points lie on y = 0, so the range stands on a flat shore; the mirrored
  // outline starts a little lower, at -0.14, and points down.
  static constexpr std::array<Vector2, 5> peaks{{{-0.78f, 0.0f}, {-0.28f, 0.62f}, {0.02f, 0.3f}, {0.3f, 0.7f}, {0.78f, 0.0f}}};
  static constexpr std::array<Vector2, 3> mirror{{{-0.5f, -0.14f}, {0.3f, -0.5f}, {0.5f, -0.14f}}};
  float mountains = Polygon(p, peaks);
  float water = Union(Box(p - Vector2{0, -0.12f}, {0.72f, 0.03f}, 0.02f), Polygon(p, mirror) + 0.0f);
  float ring = Ring(p, 0.92f, 0.1f);
  // The thin strip at y = -0.3 is cut from the water alone, before the union, so the mountains and
  // the ring stay whole. Cutting it after the union would notch the ring too if the strip were
  // made wider.
  return Union(ring, Union(mountains, Subtract(water, Box(p - Vector2{0, -0.3f}, {0.8f, 0.02f}, 0))));
}

// The name here is the key by which the logo's picture asks for its sprite in BuildOptionPages;
// the two strings must stay equal.
constexpr SpriteLibrary::Painter kOptionPainters[] = {
    {"TarnhollowLogo", SpriteLibrary::Space::Ui, {256, 256}, 0, &StudioMark},
};

// The shared card colour with its alpha raised to 1, so that nothing behind these pages shows
// through their text.
constexpr Color kOpaqueCard{kCard.r, kCard.g, kCard.b, 1};

// A round icon button.
Button* IconButton(Transform& parent, const char* name, const char* icon, Color color, Vector2 anchor, Vector2 at,
                   float size) {
  GameObject* o = Element(parent, name, anchor, at, {size, size});
  auto* face = o->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("Circle");
  face->color = color;
  // The icon takes 0.55 of the button's size, 66 units for a button of 120, and ignores raycasts
  // so that the press lands on the circle that carries the Button.
  Picture(o->transform(), "Icon", icon, kInk, kCentre, {0, 0}, {size * 0.55f, size * 0.55f})->raycastTarget = false;
  return o->AddComponent<Button>();
}

// A row of the switch list: icon, caption, and the switch at the right.
Button* SwitchRow(Transform& list, const char* name, const char* icon, const char* caption, float y) {
  // Rows are 130 high and their callers place them 140 apart, which leaves 10 units between
  // neighbours.
  GameObject* row = Element(list, name, kTop, {0, y}, {760, 130});
  Transform& r = row->transform();
  Picture(r, "Icon", icon, kInk, {0, 0.5f}, {60, 0}, {90, 90})->raycastTarget = false;
  // Clear of the switch by 40 units, however long the word ("VIBRAZIONE").
  Text* label = Label(r, "Caption", caption, 56, {0, 0.5f}, {310, 0}, {360, 90}, kInk, 4);
  label->alignment = TextAnchor::MiddleLeft;
  // The row is 760 wide, so the switch's left edge is at 760 - 120 - 110 = 530, while the caption
  // ends at 310 + 180 = 490. A wider caption or switch eats into that gap.
  GameObject* sw = Element(r, "Switch", {1, 0.5f}, {-120, 0}, {220, 110});
  auto* track = sw->AddComponent<Image>();
  track->sprite = SpriteLibrary::Get("RoundedRect");
  track->type = Image::Type::Sliced;
  auto* button = sw->AddComponent<Button>();
  auto* onOff = sw->AddComponent<OnOffButton>();
  onOff->track = track;
  Image* knob = Picture(sw->transform(), "Knob", "Circle", kInk, kCentre, {0, 0}, {90, 90});
  knob->raycastTarget = false;
  onOff->knob = knob;
  onOff->knobTravel = 52;
  Text* state = Figure(sw->transform(), "State", "", 36, kCentre, {0, 0}, {100, 60}, kInk, 3);
  // The state's text becomes a child of the knob, so it rides along when the knob moves; it is
  // created under the switch first and keeps its local placement through the move.
  state->gameObject()->transform().SetParent(&knob->gameObject()->transform(), false);
  onOff->caption = state;
  // Bound last, when the track, the knob and the caption are already in place.
  onOff->Bind(*button);
  return button;
}

// Adds a listener that runs `call` on the options page if the page still exists. The Ref and the
// callable are captured by value, since the listener outlives this function's arguments.
template <typename Call>
void OnClick(Button* button, Ref<OptionsUI> options, Call call) {
  button->onClick.AddListener([options, call] {
    if (OptionsUI* o = options.Get()) call(*o);
  });
}

// Lays out the name field, the message line and the two buttons, then hands the field and the
// message to the view. Both texts are created blank; the buttons only forward to Submit and
// Cancel, so what becomes of the name is decided in the view.
SignInView* BuildSignInPage(Transform& root) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "SignInUI", {900, 820}, card, kOpaqueCard);
  Label(*card, "Title", "SIGN IN", 84, kTop, {0, -110}, {800, 110}, kGold, 5);
  Text* message = Figure(*card, "Message", "", 40, kTop, {0, -235}, {820, 120}, kFaint, 3);
  message->wrap = true;  // a refusal runs long in some languages
  Picture(*card, "FieldBox", "RoundedRect", kField, kCentre, {0, 20}, {760, 140});
  Text* field = Figure(*card, "Field", "", 60, kCentre, {0, 20}, {720, 120}, kInk, 3);
  field->richText = false;  // a name is shown as typed
  // Room for a long word of a language beside "OK", at the same size.
  Button* ok = PillButton(*card, "OK", "OK", kGo, kBottom, {205, 130}, {380, 140});
  Button* cancel = PillButton(*card, "Cancel", "CANCEL", kQuiet, kBottom, {-205, 130}, {380, 140});
  // PanelPage has set `card`, and the view comes into being here, so the listeners that refer to
  // it can only be added below.
  auto* view = FinishPanel<SignInView>(page);
  view->field = field;
  view->message = message;
  Ref<SignInView> self = view;
  ok->onClick.AddListener([self] {
    if (SignInView* v = self.Get()) v->Submit();
  });
  cancel->onClick.AddListener([self] {
    if (SignInView* v = self.Get()) v->Cancel();
  });
  return view;
}

// Builds the tabs, the header, a fixed set of rows and the lines at the bottom, and stores each
// changing element in the view. No scores are read here: the rows are blank slots for later
// filling.
LeaderboardView* BuildLeaderboardPage(Transform& root) {
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "LeaderboardUI", {1040, 1800}, card, kOpaqueCard);
  Label(*card, "Title", "LEADERBOARD", 84, kTop, {0, -100}, {900, 110}, kGold, 5);
  // Created ahead of the card's contents, unlike on the other two pages, because the tabs take
  // their colour from the view and the listeners need a Ref to it.
  auto* view = FinishPanel<LeaderboardView>(page);
  Ref<LeaderboardView> self = view;
  // The all-time board and today's challenge, side by side under the title.
  Button* allTime = PillButton(*card, "AllTime", "ALL TIME", view->tabColor, kTop, {-230, -195}, {440, 84});
  Button* challenge = PillButton(*card, "Challenge", "DAILY CHALLENGE", view->tabColor, kTop, {230, -195}, {440, 84});
  // The flag tells the boards apart: false for the all-time board, true for the daily challenge.
  // The listener copies it, so it does not depend on the loop's variables.
  for (const auto& [tab, board] : {std::pair{allTime, false}, std::pair{challenge, true}})
    tab->onClick.AddListener([self, isChallenge = board] {
      // The callback is tested at the click, not here, so it may be set after the page is built;
      // until then a tab does nothing.
      if (LeaderboardView* v = self.Get(); v && v->onTab) v->onTab(isChallenge);
    });
  view->allTimeTab = allTime;
  view->challengeTab = challenge;
  view->boardLine = Figure(*card, "Board", "", 38, kTop, {0, -272}, {900, 60}, kFaint, 3);
  // One column filling the card: rank, name, score and, for a challenge's run, its watch
  // button; the filled rows on alternate stripes and the player's own on a gold band.
  GameObject* header = Element(*card, "Header", kTop, {0, -340}, {kBoardWidth, 56});
  // The captions use the same anchors, offsets and alignments as the cells of the rows below (80,
  // 400 and -250). Move a column in both places, or the heading no longer stands over its figures.
  Label(header->transform(), "Rank", "RANK", 30, {0, 0.5f}, {80, 0}, {140, 50}, kFaint, 2);
  Label(header->transform(), "Name", "NAME", 30, {0, 0.5f}, {400, 0}, {420, 50}, kFaint, 2)->alignment =
      TextAnchor::MiddleLeft;
  Label(header->transform(), "Score", "SCORE", 30, {1, 0.5f}, {-250, 0}, {220, 50}, kFaint, 2)->alignment =
      TextAnchor::MiddleRight;
  view->header = header;
  for (int i = 0; i < kBoardRows; ++i) {
    // The first row is at -408 and the last at -408 - 72 * 14 = -1416, in a card 1800 high. The
    // space below holds the message, the player's own line and the back button, so more rows or
    // taller ones would run into them.
    GameObject* row = Element(*card, "Row", kTop, {0, -408 - kRowHeight * static_cast<float>(i)}, {kBoardWidth, kRowHeight});
    Transform& r = row->transform();
    // Added before the row's texts so that it lies behind them, and 6 units lower than the row,
    // which leaves a gap between neighbouring bands. It starts transparent and inactive.
    Image* band = Picture(r, "Band", "RoundedRect", Color::Clear(), kCentre, {0, 0}, {kBoardWidth, kRowHeight - 6});
    band->gameObject()->SetActive(false);
    Text* rank = Figure(r, "Rank", "", 44, {0, 0.5f}, {80, 0}, {140, 60}, kInk, 3);
    Text* name = Figure(r, "Name", "", 44, {0, 0.5f}, {400, 0}, {420, 60}, kInk, 3);
    name->alignment = TextAnchor::MiddleLeft;
    name->richText = false;  // players' names are shown as they chose them
    Text* score = Figure(r, "Score", "", 44, {1, 0.5f}, {-250, 0}, {220, 60}, kInk, 3);
    score->alignment = TextAnchor::MiddleRight;
    // The button spans -138 to -6 from the row's right edge and the score ends at -140, so the two
    // just clear each other.
    Button* watch = PillButton(r, "Watch", "WATCH", kGo, {1, 0.5f}, {-72, 0}, {132, 58});
    watch->gameObject()->SetActive(false);
    // The listener carries the row's index, not a player or a run; whoever sets onWatch must map
    // the index to the entry shown in that row.
    watch->onClick.AddListener([self, i] {
      if (LeaderboardView* v = self.Get(); v && v->onWatch) v->onWatch(i);
    });
    // The five lists grow together, so index i means the same row in each of them and matches the
    // index passed to onWatch.
    view->rankTexts.emplace_back(rank);
    view->nameTexts.emplace_back(name);
    view->scoreTexts.emplace_back(score);
    view->rowBands.emplace_back(band);
    view->watchButtons.emplace_back(watch);
  }
  Text* empty = Label(*card, "Empty", "No scores yet", 52, kCentre, {0, 100}, {800, 80}, kFaint, 3);
  view->emptyLine = empty;
  Text* message = Figure(*card, "Message", "", 36, kBottom, {0, 290}, {940, 60}, kInk, 3);
  message->gameObject()->SetActive(false);
  view->messageLine = message;
  Picture(*card, "OwnBacking", "RoundedRect", kBadge, kBottom, {0, 200}, {900, 100});
  Text* own = Figure(*card, "Own", "", 44, kBottom, {0, 200}, {880, 90}, kGold, 4);
  // Markup is off here as it is for the names in the rows, so the text appears literally.
  own->richText = false;
  view->ownLine = own;
  // Closes this panel through its own view, whereas the back button of the options page goes
  // through the session controller.
  PillButton(*card, "Back", "BACK", kQuiet, kBottom, {0, 80}, {420, 110})->onClick.AddListener([self] {
    if (LeaderboardView* v = self.Get()) v->DeactivatePanel();
  });
  return view;
}

}  // namespace

OptionsUI* BuildOptionPages(Transform& root, MainLoop& loop) {
  // Must come before the logo's picture is made below, which asks for the sprite by name.
  SpriteLibrary::Register(kOptionPainters);
  Transform* card = nullptr;
  GameObject* page = PanelPage(root, "OptionsUI", {920, 1700}, card, kOpaqueCard);
  Label(*card, "Title", "OPTIONS", 96, kTop, {0, -110}, {800, 120}, kInk, 6);
  Button* back = IconButton(*card, "BackButton", "IconBack", kQuiet, {0, 1}, {100, -100}, 120);

  GameObject* list = Element(*card, "OptionList", kCentre, {0, 0}, {800, 1000});
  Transform& l = list->transform();
  Button* sound = SwitchRow(l, "Sound", "IconSoundOn", "SOUND", -80);
  Button* music = SwitchRow(l, "Music", "IconMusicOn", "MUSIC", -220);
  Button* vibration = SwitchRow(l, "Vibration", "IconVibration", "VIBRATION", -360);
  // The buttons are 130 high and 150 apart, a gap of 20; the last, at -960, sits near the end of
  // the 1000-unit list, so another entry needs a taller list.
  Button* rate = PillButton(l, "RateUs", "RATE US", kRate, kTop, {0, -510}, {660, 130});
  Button* like = PillButton(l, "LikeUs", "LIKE US", kStop, kTop, {0, -660}, {660, 130});
  Button* board = PillButton(l, "Leaderboard", "LEADERBOARD", kBoard, kTop, {0, -810}, {660, 130});
  Button* tutorial = PillButton(l, "ReplayTutorial", "HOW TO PLAY", kGo, kTop, {0, -960}, {660, 130});

  GameObject* logo = Element(*card, "TarnhollowLogo", kBottom, {0, 150}, {600, 150});
  // The mark and the name ignore raycasts, leaving the click to the image on their parent, which
  // also carries the Button.
  Picture(logo->transform(), "Mark", "TarnhollowLogo", kGold, {0, 0.5f}, {75, 0}, {130, 130})->raycastTarget = false;
  Figure(logo->transform(), "Name", "TARNHOLLOW", 52, {0, 0.5f}, {375, 0}, {430, 80}, kGold, 4)->raycastTarget = false;
  auto* logoTarget = logo->AddComponent<Image>();
  logoTarget->color = Color{1, 1, 1, 0};  // takes the click over the whole mark and name
  Button* logoButton = logo->AddComponent<Button>();

  auto* options = FinishPanel<OptionsUI>(page);
  options->SoundButton = sound;
  options->MusicButton = music;
  options->VibrationButton = vibration;
  options->BackButton = back;
  options->OptionList = list;
  options->tarnhollowLogo = logo;
  // Both pages get the same root as the options page instead of its card, so they are not part of
  // the options panel's own contents.
  options->signInView = BuildSignInPage(root);
  options->leaderboardView = BuildLeaderboardPage(root);

  Ref<OptionsUI> self = options;
  // SwitchRow puts an OnOffButton on the object of the button it returns, so the lookup is used
  // without a test; a button from another helper would not do here.
  sound->gameObject()->GetComponent<OnOffButton>()->onValueChanged = [self](bool on) {
    if (OptionsUI* o = self.Get()) o->OnToggleSound(on);
  };
  music->gameObject()->GetComponent<OnOffButton>()->onValueChanged = [self](bool on) {
    if (OptionsUI* o = self.Get()) o->OnToggleMusic(on);
  };
  vibration->gameObject()->GetComponent<OnOffButton>()->onValueChanged = [self](bool on) {
    if (OptionsUI* o = self.Get()) o->OnToggleVibration(on);
  };
  OnClick(rate, self, [](OptionsUI& o) { o.OnClickRateUs(); });
  OnClick(like, self, [](OptionsUI& o) { o.OnClickLikeUs(); });
  OnClick(board, self, [](OptionsUI& o) { o.OnClickLeaderboard(); });
  OnClick(tutorial, self, [](OptionsUI& o) { o.OnClickReplayTutorial(); });
  OnClick(logoButton, self, [](OptionsUI& o) { o.OnClickTarnhollowLogo(); });
  Ref<MainLoop> session = &loop;
  // Leaving the page is the controller's business, so this listener holds the MainLoop and not the
  // OptionsUI.
  back->onClick.AddListener([session] {
    if (MainLoop* m = session.Get()) m->closeCurrentPage();
  });
  // BuildMainScene reads this field back after the layout is built, to connect the page's audio.
  loop.OptionsPage = options;
  return options;
}

// Installs the callback that runs when a layer is switched. The objects are gathered at each
// switch rather than once here, so controllers created later are reached too.
void ConnectOptionsAudio(OptionsUI& options) {
  options.audioLayerSwitched = [](EAudioLayer layer, bool isOn) {
    std::vector<GameObject*> roots;
    Engine::Current().RootObjects(roots);
    // Only root objects are looked at; an audio controller placed under a parent would not be
    // refreshed.
    for (GameObject* o : roots)
      if (auto* controller = o->GetComponent<KorvaneAudioController>()) controller->UpdateAudioSettings();
    // The chime comes after the controllers have taken the new settings, and only when the sound
    // layer goes on; switching music, or switching sound off, plays nothing.
    if (layer == EAudioLayer::Sound && isOn)
      if (AudioManager* notes = AudioManager::Instance()) notes->playSetSoundOn();
  };
}

}  // namespace korvane
