#include "scene/ui_layout.h"

#include <array>
#include <string>

#include "level/hsb_color.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/render/sprite_library.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scene/back_navigation.h"
#include "scene/options_layout.h"
#include "scene/panel_layout.h"
#include "scene/press_trigger.h"
#include "scene/revive_layout.h"
#include "scene/tutorial_overlay.h"
#include "scene/ui_elements.h"
#include "ui/gdpr_pop_up_ui.h"
#include "ui/paused_panel.h"
#include "session/daily_run.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "session/daily_status_line.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"

namespace korvane {
using namespace ui;
namespace {

// The title in the colours of the blocks, one letter a cell, from the weakest block's red to
// the strongest's cyan.
void Title(Transform& page) {
  static constexpr std::string_view kLetters = "KORVANE";
  static constexpr float kCell = 132;
  GameObject* title = Element(page, "Title", kTop, {0, -430}, {kCell * kLetters.size(), 240});
  for (size_t i = 0; i < kLetters.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(kLetters.size() - 1);
    Color c = HSBColor{(360 - 180 * t) / 360, 0.83f, 1, 1}.ToColor();
    float x = (static_cast<float>(i) - static_cast<float>(kLetters.size() - 1) * 0.5f) * kCell;
    Figure(title->transform(), "Letter", std::string(1, kLetters[i]), 170, kCentre, {x, 0}, {kCell + 40, 240}, c, 9);
  }
  Tweens::LocalMoveY(title->transform(), 14, 1.6f).SetRelative().SetEase(Ease::InOutSine)
      .SetLoops(kInfiniteLoops, LoopType::Yoyo);
}

// A dark pill with a gold star, "BEST" and the number; returns the number's text.
Text* BestBadge(GameObject* badge) {
  Transform& b = badge->transform();
  auto* face = badge->AddComponent<Image>();
  face->sprite = SpriteLibrary::Get("RoundedRect");
  face->type = Image::Type::Sliced;
  face->color = kBadge;
  face->raycastTarget = false;
  Picture(b, "Star", "IconStar", kGold, {0, 0.5f}, {84, 0}, {86, 86});
  Label(b, "Caption", "BEST", 40, {0, 0.5f}, {262, 30}, {220, 50}, kGold)->alignment = TextAnchor::MiddleLeft;
  Text* number = Figure(b, "BestScore", "0", 66, {0, 0.5f}, {262, -24}, {220, 80}, kInk);
  number->alignment = TextAnchor::MiddleLeft;
  return number;
}

}  // namespace

void ConfigureCanvasScaler(CanvasScaler& scaler, int screenWidth, int screenHeight) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
  if (w <= 0 || h <= 0 || h / w >= CameraAdaptSizeToKeepSameWidth::kPhoneRatio) {
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 0;
  } else {
    scaler.referenceResolution = {w / 1.5f, h / 1.5f};
    scaler.matchWidthOrHeight = 0.5f;
  }
}

UiLayout BuildUiLayout(MainLoop& loop, ScoreManager& score) {
  UiLayout out;
  out.canvas = GameObject::Create("UICanevas");
  out.canvas->AddComponent<Canvas>();
  out.scaler = out.canvas->AddComponent<CanvasScaler>();
  ConfigureCanvasScaler(*out.scaler, AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  Transform& root = out.canvas->transform();
  Ref<MainLoop> session = &loop;

  // The in-run overlay first: the start and game-over screens draw over it.
  GameObject* inGame = Page(root, "InGameUI");
  // A dark pill under a thick outline: the score reads over any block that scrolls beneath,
  // and a block line passes under its height in a moment.
  score.ScoreBacking =
      Picture(inGame->transform(), "ScoreBacking", "RoundedRect", kBadge, kTop, {0, -170}, {440, 170})->gameObject();
  score.ScoreText = Figure(inGame->transform(), "ScoreText", "0", 130, kTop, {0, -170}, {900, 200}, kInk, 8);
  inGame->SetActive(false);
  loop.InGameUI = inGame;
  // The first run's hints, over the run and under every page.
  BuildTutorialOverlay(root, *out.scaler);

  GameObject* start = Page(root, "StartGameUI");
  // The demo snake and its volleys play on under the menu: shade behind the title and badge,
  // and behind the prompt, keeps the texts readable over whatever passes.
  Picture(start->transform(), "ShadeTop", "ScrimTop", kScrim, kTop, {0, -450}, {1080, 900});
  // A second, shorter shade over the first where the title stands: the demo's volleys pass
  // behind the letters as a glow, never as dots between them.
  Picture(start->transform(), "ShadeTitle", "ScrimTop", kScrim, kTop, {0, -340}, {1080, 680});
  Picture(start->transform(), "ShadeBottom", "ScrimBottom", kScrim, kBottom, {0, 320}, {1080, 640});
  Title(start->transform());
  GameObject* best = Element(start->transform(), "BestUI", kTop, {0, -760}, {380, 136});
  best->AddComponent<CanvasGroup>();
  loop.BestScoreUI = BestBadge(best);
  loop.BestUI = best;
  GameObject* prompt = Element(start->transform(), "TapToPlay", kBottom, {0, 330}, {900, 220});
  // On a pill, as the score is: a block passing behind never runs into the words.
  Picture(prompt->transform(), "Backing", "RoundedRect", kPromptBacking, kCentre, {0, 0}, {960, 230});
  Label(prompt->transform(), "Prompt", "TAP TO PLAY", 88, kCentre, {0, 30}, {900, 120}, kInk, 7);
  Label(prompt->transform(), "Hint", "hold to steer and fire", 42, kCentre, {0, -60}, {900, 60},
        Color{1, 1, 1, 0.72f}, 4);
  Pulse(prompt);
  loop.TapToPlay = prompt;
  // The whole screen starts the run, on the press, so that the touch goes on to steer. Only
  // from the menu: a second touch while the screen fades out must not start another run.
  auto* tap = TapArea(start->transform(), "TapToPlayArea")->AddComponent<PressTrigger>();
  tap->onPress.AddListener([session] {
    if (MainLoop* m = session.Get(); m && m->GetGameState() == GameState::Menu) m->StartGame();
  });
  out.tapToPlay = tap;
  // The day's challenge, over the tap area, at the foot of the screen, away from where a tap
  // starts a run: a fresh game plays it (the runner starts one). The player's standing of the
  // day shows under the best score.
  Button* daily = PillButton(start->transform(), "DailyChallenge", "DAILY CHALLENGE", kQuiet, kBottom, {0, 120}, {560, 110});
  daily->onClick.AddListener([session] {
    if (MainLoop* m = session.Get(); m && m->GetGameState() == GameState::Menu) DailyRun::launchRequested = true;
  });
  GameObject* standing = Element(start->transform(), "DailyStanding", kTop, {0, -862}, {900, 56});
  standing->AddComponent<DailyStatusLine>()->line =
      Figure(standing->transform(), "Text", "", 38, kCentre, {0, 0}, {900, 56}, kGold, 4);
  loop.StartGameUI = start;

  GameObject* over = Page(root, "GameOverUI");
  Transform& o = over->transform();
  auto* backdrop = Stretch(o, "Backdrop")->AddComponent<Image>();
  backdrop->color = kGameOverVeil;
  backdrop->raycastTarget = false;
  Label(o, "Caption", "SCORE", 60, kTop, {0, -430}, {600, 80}, kGold, 5);
  loop.GameOverScore = Figure(o, "GameOverScore", "0", 230, kTop, {0, -600}, {1000, 280}, kInk, 10);
  GameObject* overBest = Element(o, "BestUI", kTop, {0, -910}, {380, 136});
  loop.GameOverBestScore = BestBadge(overBest);
  GameObject* newBest = Element(o, "NewBest", kTop, {0, -790}, {600, 90});
  Label(newBest->transform(), "Text", "NEW BEST!", 76, kCentre, {0, 0}, {600, 90}, kGold, 6);
  Pulse(newBest);
  loop.GameOverNewBest = newBest;
  // A challenge run's verdict: "VERIFYING..." until the service has replayed it, then its rank.
  GameObject* verdict = Element(o, "DailyVerdict", kTop, {0, -1150}, {1000, 80});
  auto* verdictLine = verdict->AddComponent<DailyStatusLine>();
  verdictLine->where = DailyStatusLine::Where::GameOver;
  verdictLine->line = Figure(verdict->transform(), "Text", "", 56, kCentre, {0, 0}, {1000, 80}, kGold, 5);
  verdict->SetActive(DailyRun::Playing());
  GameObject* coins = Element(o, "Coins", kTop, {0, -1040}, {500, 100});
  Picture(coins->transform(), "Coin", "IconCoin", kGold, kCentre, {-120, 0}, {84, 84});
  loop.GameOverCoins = Figure(coins->transform(), "Paid", "+0", 70, kCentre, {50, 0}, {260, 100}, kGold, 5);
  // Continue: the whole screen, on the click, so that a finger still down from the run's
  // last moment does not end the session by accident.
  GameObject* cont = TapArea(o, "ContinueGameUI");
  GameObject* again = Element(cont->transform(), "Continue", kBottom, {0, 360}, {900, 360});
  Picture(again->transform(), "Ring", "Circle", Color{1, 1, 1, 0.16f}, kCentre, {0, 110}, {170, 170});
  Picture(again->transform(), "Icon", "IconRestart", kInk, kCentre, {0, 110}, {104, 104});
  Label(again->transform(), "Prompt", "TAP TO CONTINUE", 72, kCentre, {0, -60}, {900, 110}, kInk, 6);
  Pulse(again);
  auto* button = cont->AddComponent<Button>();
  button->colors.pressedColor = Color::White();  // the area is invisible; the prompt shows the state
  button->onClick.AddListener([session] {
    if (MainLoop* m = session.Get(); m && m->GetGameState() == GameState::GameOver) m->ContinueGame();
  });
  out.continueButton = button;
  loop.ContinueGameUI = cont;
  loop.GameOverUI = over;
  over->SetActive(false);
  // Built hidden: the buttons open the first time the screen shows them.
  BuildReviveRow(o);

  BuildOptionPages(root, loop);
  auto* back = out.canvas->AddComponent<BackNavigation>();
  back->minerPanel = BuildMinerPanel(root, loop);
  back->pausePanel = BuildPausePanel(root, loop);
  back->quitPanel = BuildQuitPanel(root);
  GDPRPopUpUI* consent = BuildConsentPanel(root);
  back->consentPanel = consent;
  // Its creation waits for its first opening: it opens at start only when asked to.
  if (GDPRPopUpUI::WasActive) consent->ActivatePanel();
  out.back = back;
  return out;
}

}  // namespace korvane
