#include "session/main_loop.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/component_extensions.h"
#include "foundation/saturating.h"
#include "foundation/tuning_file.h"
#include "persistence/player_data_manager.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/layer_mask.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "session/best_score.h"
#include "session/daily_run.h"
#include "session/game_events.h"
#include "session/layer_names.h"
#include "services/game_services.h"
#include "session/offline_reward.h"
#include "session/options_ui.h"
#include "session/score_manager.h"
#include "session/session_links.h"
#include "services/sdk_manager.h"

namespace korvane {
namespace {

// An unset reference is passed over, so a scene may leave out a page or a label.
void Show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* o = object.Get()) o->SetActive(shown);
}

void Show(const Ref<UIPanel>& panel, bool shown) {
  if (UIPanel* p = panel.Get()) p->gameObject()->SetActive(shown);
}

void SaveProfile() {
  if (PlayerDataManager::playerData) PlayerDataManager::SavePlayerData();
}

// The heartbeat's tick: it belongs to no scene, so it reaches the profile only.
void StampProfile() {
  // Each tick counts as one second played, which holds only while the heartbeat's interval is 1.
  // LastSessionTime is what CheckMiner later measures the time away from.
  auto& profile = PlayerDataManager::playerData;
  if (!profile) return;
  profile->TimeSpentInGame = SaturatingAdd(profile->TimeSpentInGame, 1.0f);
  profile->LastSessionTime = DateTime::Now();
  PlayerDataManager::SavePlayerData();
}

// The menu's demo snake fires volleys of eight.
void DemoFire() {
  if (SessionLinks::startAutoFire) SessionLinks::startAutoFire(8);
}

// The menu's pace: the tap prompt comes 1.5 s after a load, also when back from a page.
constexpr float kIntroSeconds = 1.3f;

}  // namespace

void MainLoop::ResetStatics() {
  backFromPage = false;
  LoadShopOnOpen = false;
  currentSkin = nullptr;
  runsStarted = 0;
  runsEnded = 0;
  revives = 0;
  shopBadgesShown = 0;
  tutorialShown = 0;
  skyboxAnim = false;
  invincibilityAnim = false;
  LookUpLayers();
  GameEvents::Clear();
}

void MainLoop::ReadTuning(TuningRecord& record) {
  // The difficulty factor multiplies the snake's length into block values: bounded so that the
  // product stays far from overflow. The count-up's length and step are above 0 and bound
  // the number of steps it makes.
  record.Read("dropBallItemDensity", dropBallItemDensity, Range{0.f, 1.f})
      .Read("blockDifficultyFactor", blockDifficultyFactor, Range{0, 1000})
      .Read("pageAnimDuration", pageAnimDuration, Range{0.01f, 10.f})
      .Read("TotalMaxDuration", TotalMaxDuration, Range{0.1f, 30.f})
      .Read("speed", speed, Range{0.005f, 1.f})
      .Read("initExponent", initExponent, Range{0.1f, 10.f})
      .Read("InitColor1", InitColor1)
      .Read("InitColor2", InitColor2)
      .Read("a1", a1)
      .Read("a2", a2)
      .Read("c1", c1)
      .Read("c2", c2)
      .Read("star1", star1)
      .Read("star2", star2)
      .Read("deathPauseSeconds", deathPauseSeconds, Range{0.f, 3.f});
}

void MainLoop::LookUpLayers() {
  fireLayer = LayerMask::NameToLayer(LayerNames::FireBalls);
  playerLayer = LayerMask::NameToLayer(LayerNames::Player);
  levelLayer = LayerMask::NameToLayer(LayerNames::Level);
  defaultLayer = LayerMask::NameToLayer(LayerNames::DefaultBalls);
}

// The menu wins over the game-over flag, so continueUIState only matters once inMenu is false.
GameState MainLoop::GetGameState() const {
  if (inMenu) return GameState::Menu;
  return continueUIState ? GameState::GameOver : GameState::Playing;
}

// Callers need no controller: without one the state reads as Menu, and IsInvincible as false.
GameState MainLoop::CurrentState() {
  const MainLoop* session = Instance();
  return session ? session->GetGameState() : GameState::Menu;
}

bool MainLoop::IsInvincible() {
  const MainLoop* session = Instance();
  return session && session->invincible;
}

void MainLoop::Awake() {
  // A function-local static is initialised once, so later scene loads do not register the reset
  // again.
  static const bool registered = (Engine::RegisterStaticReset(&MainLoop::ResetStatics), true);
  (void)registered;
  // Registered before the rest, because GameLoader hands its chosen record to the registered
  // instance.
  RegisterInstance(this);
  LookUpLayers();
  HapticImpactThisFrame = HapticKind::None;
  inMenu = true;
  inOptions = false;
  gameConfig.Initialize();
  startSkyboxAnim();
  TimeSpentInGame();
  Input::SetMultiTouchEnabled(false);  // only the first finger is the pointer
  mainCamera = Camera::main();
}

// Must pair with the registration in Awake, or the static queries would go on reaching for a
// controller that is gone.
void MainLoop::OnDestroy() { ReleaseInstance(this); }

void MainLoop::Start() {
  SDKManager::GetAdLayer();  // from the first frame, so that a video can be ready early
  // The game-over count-up's sequence, its longest: three items a step, at most
  // TotalMaxDuration / speed steps and the last, made in the scene's first frame rather than on the game-over screen.
  if (speed > 0)
    Tweens::ReserveSequenceItems(3 * (static_cast<size_t>(std::ceil(TotalMaxDuration / speed)) + 2) + 2);

  // Before the first frame rather than at creation: the reward panel is built after the
  // controller. The heartbeat's first stamp is a second away, so the time away is intact.
  // A challenge pays no offline reward: it reckons from the wall clock, which a replay of the
  // run played later would not meet; the next scene of normal play pays it.
  if (!DailyRun::Playing()) CheckMiner();
  SplashAdCall();
  // After the pages are built: the switches show the stored settings, and a player who once
  // opened the leaderboard is signed in again.
  if (OptionsUI* options = OptionsPage.Get()) {
    options->Init();
    const auto& profile = PlayerDataManager::playerData;
    if (profile && profile->UpdateLeaderboard) options->PerformSignIn();
  }
}

bool MainLoop::isSignedIn() { return GameServices::Current().IsSignedIn(); }

void MainLoop::SplashAdCall() {
  Show(StartGameUI, true);
  if (BestScoreUI) BestScoreUI->gameObject()->SetActive(true);
  Show(ContinueGameUI, false);
  continueUIState = false;
  if (ScoreManager* score = ScoreManager::Instance()) score->showScore(false);
  ComponentExtensions::SetText(BestScoreUI.Get(), BestScore::Read());
  Show(GameOverUI, false);
  Show(TapToPlay, false);
  Show(BestUI, false);
  Show(Notifications, false);

  const float d = kIntroSeconds;
  Sequence intro = Tweens::Sequence().SetId("StartAnim").SetTarget(*this);
  if (backFromPage) {
    backFromPage = false;
    Show(BestUI, true);
    Show(TapToPlay, false);
    intro.AppendInterval(0.2f)
        .AppendCallback([] { DemoFire(); })
        .AppendInterval(d)
        .AppendCallback([this] { Show(TapToPlay, true); })
        .AppendInterval(d * 0.25f)
        .AppendCallback([this] { programNotificationAnim(); });
    Show(StartGameUI, true);
    fadeCanvas(StartGameUI.Get(), 0, 1, pageAnimDuration);
  } else {
    intro.AppendInterval(0.2f)
        .AppendCallback([this] { IntroStepA(); })
        .AppendInterval(d * 0.5f)
        .AppendCallback([this] {
          Show(BestUI, true);
          fadeCanvas(BestUI.Get(), 0, 1, kIntroSeconds * 0.5f);
        })
        .AppendInterval(d * 0.5f)
        .AppendCallback([this] { Show(TapToPlay, true); })
        .AppendInterval(d * 0.25f)
        .AppendCallback([this] { programNotificationAnim(); });
  }
  Haptics::Play(HapticKind::Selection);
  if (LoadShopOnOpen) {
    Tweens::Kill("StartAnim");
    showSkinPage();
  }
  pauseFireOnLowFrameRate = gameConfig.pauseFireOnLowFrameRate;
  lowerTargetOnLowFrameRate = gameConfig.lowerTargetOnLowFrameRate;
  // A challenge starts its run at once: the menu's demo would make the field depend on how
  // long the player waited.
  if (DailyRun::Playing() && GetGameState() == GameState::Menu) StartGame();
}

void MainLoop::IntroStepA() {
  if (!LoadShopOnOpen) DemoFire();
  if (GameObject* badge = BestUI.Get()) {
    Transform& t = badge->transform();
    // The resting place is read before the badge is moved 250 units down, as the tween needs it as
    // its end.
    Vector3 at = t.localPosition();
    t.SetLocalPosition(at - Vector3{0, 250, 0});
    Tweens::LocalMove(t, at, kIntroSeconds);
  }
  const auto& profile = PlayerDataManager::playerData;
  // A flourish for players with at least 16 games counted, on about one load in ten.
  if (profile && profile->NumberOfGamesCounter > 15 && Random::Value() < 0.1f) playBottomVFX();
}

void MainLoop::StartGame() {
  if (Input::PointerHeld() && SessionLinks::seedSteering) SessionLinks::seedSteering(Input::Pointer());
  if (auto& profile = PlayerDataManager::playerData) {
    profile->NumberOfGamesCounter = SaturatingAdd(profile->NumberOfGamesCounter, 1);
    PlayerDataManager::SavePlayerData();
  }
  Tweens::Kill("StartAnim");
  if (inMenu) bestAtRunStart = BestScore::Read();
  inMenu = false;
  inOptions = false;
  fadeCanvas(StartGameUI.Get(), 1, 0, 0.5f);
  Show(MinerUI, false);
  Show(InGameUI, true);
  fadeCanvas(InGameUI.Get(), 0, 1, 2);
  if (ScoreManager* score = ScoreManager::Instance()) score->showScore(true);
  invincible = false;
  stopConfetti();
  Haptics::Play(HapticKind::Selection);
  if (gameConfig.lotsOfInvincibility && SessionLinks::bonusEverywhere) SessionLinks::bonusEverywhere();
  runsStarted = SaturatingAdd(runsStarted, 1);
  GameEvents::OnRunStarted.Fire();
}

void MainLoop::StartGameOverScreen() {
  if (SessionLinks::moversPaused && SessionLinks::moversPaused()) return;  // a menu page is open
  continueUIState = true;
  HapticImpactThisFrame = HapticKind::Failure;
  SaveProfile();
  runsEnded = SaturatingAdd(runsEnded, 1);
  // The field stays in view for a moment, the score on it, so that the player sees the block
  // that took the last ball before the screen covers it. Nothing scores meanwhile: the state is
  // already the game-over screen's.
  if (deathPauseSeconds <= 0) {
    revealGameOverScreen();
    return;
  }
  Tweens::Sequence().SetId("GameOverReveal").SetTarget(*this).AppendInterval(deathPauseSeconds).AppendCallback([this] {
    revealGameOverScreen();
  });
}

void MainLoop::revealGameOverScreen() {
  if (ScoreManager* score = ScoreManager::Instance()) score->showScore(false);
  programScoreAnim();
  Show(GameOverUI, true);
  fadeCanvas(GameOverUI.Get(), 0, 1, 0.5f);
  Show(ContinueGameUI, true);
  playConfetti();
  ComponentExtensions::SetText(GameOverBestScore.Get(), BestScore::Read());
  const int32_t score = ScoreManager::Instance() ? ScoreManager::Instance()->Score() : 0;
  ComponentExtensions::SetText(GameOverCoins.Get(), "+" + ScoreManager::KiloFormat(static_cast<float>(score)));
  Show(GameOverNewBest, score > bestAtRunStart);
}

void MainLoop::ContinueGame() {
  // After a challenge's one life the game plays normally, on a field of chance again.
  if (DailyRun::Playing() && !inMenu) {
    DailyRun::Leave();
    Random::Seed((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
  }
  for (const char* id : {"GameOverReveal", "GameOverCountDown", "ReviveOpenAnim", "ReviveLoopAnim", "NotificationsAnim"})
    Tweens::Kill(id);
  forceRestartSkyboxAnimIfNeeded();
  Show(MinerUI, false);
  Haptics::Play(HapticKind::Selection);
  SaveProfile();
  Engine::Current().LoadScene("main");
  memoryCleanUp();
}

// Gives how many points each count-up step adds, so that a large score needs no more than about
// totalMaxDuration / stepSeconds steps. With 3 and 0.05 that is 60 steps: a score of 1000 gives
// 1000 / 60 = 16.7, rounded up to 17, while a score of 40 needs only 2 seconds and counts by 1.
int32_t MainLoop::ScoreAnimStep(int32_t score, float totalMaxDuration, float stepSeconds) {
  // A score of zero also ends here, so the step is at least 1 and the loop that uses it moves on.
  if (!(totalMaxDuration < stepSeconds * static_cast<float>(score)) || stepSeconds <= 0) return 1;
  return std::max<int32_t>(1, static_cast<int32_t>(std::ceil(static_cast<float>(score) / (totalMaxDuration / stepSeconds))));
}

void MainLoop::programScoreAnim() {
  const bool announce = SessionLinks::newItemPurchasableNotNotifiedYet && SessionLinks::newItemPurchasableNotNotifiedYet();
  Show(NotificationsGameOverScreen, announce);
  if (announce) shopBadgesShown = SaturatingAdd(shopBadgesShown, 1);
  Text* label = GameOverScore.Get();
  if (!label) return;
  const int32_t s = ScoreManager::Instance() ? ScoreManager::Instance()->Score() : 0;
  const int32_t k = ScoreAnimStep(s, TotalMaxDuration, speed);
  Ref<Text> target = label;
  auto get = [target] {
    const Text* t = target.Get();
    return t ? t->text() : std::string();
  };
  auto set = [target](const std::string& shown) {
    if (Text* t = target.Get()) t->SetText(shown);
  };
  // Each step plays a note that rises every 100 steps; the end plays the chime.
  Sequence countUp = Tweens::Sequence().SetId("GameOverCountDown").SetTarget(*label);
  for (int64_t n = 0; n <= s; n += k) {
    const auto note = static_cast<int32_t>(n / (static_cast<int64_t>(k) * 100));
    countUp.Append(Tweens::Text(get, set, std::to_string(n), speed * 0.5f))
        .AppendCallback([note] { GameEvents::OnScoreCountStep.Fire(note); })
        .AppendInterval(speed);
  }
  Ref<MainLoop> self = this;
  countUp.Append(Tweens::Text(get, set, std::to_string(s), speed * 0.5f)).AppendCallback([self] {
    GameEvents::OnScoreCounted.Fire();
    if (MainLoop* loop = self.Get()) loop->programSuccessHapticImpactThisFrame();
  });
}

void MainLoop::reviveNow(bool ifrecord) {
  if (GetGameState() != GameState::GameOver) return;  // a late video end after the screen went
  if (DailyRun::Playing()) return;                     // a challenge has one life
  for (const char* id : {"GameOverReveal", "GameOverCountDown", "ReviveLoopAnim", "ReviveOpenAnim"}) Tweens::Kill(id);
  fadeCanvas(GameOverUI.Get(), 1, 0, 0.5f);
  Show(ContinueGameUI, false);
  continueUIState = false;
  Haptics::Play(HapticKind::Success);
  if (SessionLinks::removeShownBlocks) {
    std::vector<BlockRemains> removed;
    SessionLinks::removeShownBlocks(removed);
    Sequence effects = Tweens::Sequence();
    for (const BlockRemains& block : removed)
      effects.AppendCallback([block] {
        if (SessionLinks::blockBreakEffect) SessionLinks::blockBreakEffect(block.position, block.originalValue);
      }).AppendInterval(0.08f);
  }
  if (SessionLinks::reviveSnake) SessionLinks::reviveSnake(ifrecord);
  stopConfetti(true);
  memoryCleanUp();
  StartGame();
  if (SessionLinks::stopAutoFire) SessionLinks::stopAutoFire();
  revives = SaturatingAdd(revives, 1);
}

void MainLoop::memoryCleanUp() { Engine::Current().UnloadUnusedAssets(); }

void MainLoop::Update() {
  if (HapticImpactThisFrame != HapticKind::None) {
    Haptics::Play(HapticImpactThisFrame);
    HapticImpactThisFrame = HapticKind::None;
  }
  if (Time::frameCount() % 30 == 0) Engine::Current().CollectGarbage();
  if (pauseFireOnLowFrameRate) {
    float dt = Time::deltaTime();
    // Slow means longer than 40 ms, below 25 frames per second. Each such frame holds fire back
    // again, whereas LowPerformanceNow ignores calls while a period is running.
    if (dt > 0.04f) {
      if (SessionLinks::holdBackFire)
        SessionLinks::holdBackFire(PauseAutoFireAfterSlowFrame(dt, lowerTargetOnLowFrameRate));
      LowPerformanceNow();
    }
  }
}

// Counts the whole 15 ms spans in the slow frame, then adjusts. Without the lower target, 0.05 s
// gives 3 - 1 = 2; with it, 0.1 s gives 6 and 0.2 s gives 13 + 5 = 18.
int32_t MainLoop::PauseAutoFireAfterSlowFrame(float frameSeconds, bool lowerTarget) {
  int32_t extra = !lowerTarget ? -1 : (frameSeconds > 0.15f ? 5 : 0);
  return static_cast<int32_t>(std::trunc(frameSeconds / 0.015f)) + extra;
}

void MainLoop::LowPerformanceNow() {
  // One period at a time: without this check every slow frame would schedule another return.
  if (lowPerfSavingInProgress) return;
  lowPerfSavingInProgress = true;
  gameConfig.setLowDefBonusConditionsIfNedeed(true);
  // Comes after the record's own low rate of 30, so that 24 is the one that stays.
  if (lowerTargetOnLowFrameRate) Time::SetTargetFrameRate(24);
  Invoke("BackFromLowPerformance", 4);
}

void MainLoop::BackFromLowPerformance() {
  gameConfig.setLowDefBonusConditionsIfNedeed(false);
  if (lowerTargetOnLowFrameRate) Time::SetTargetFrameRate(gameConfig.ForcedFrameRate);
  lowPerfSavingInProgress = false;
}

void MainLoop::TimeSpentInGame() {
  // The heartbeat has no target and loops without end; if an old one stayed, each second would be
  // counted twice.
  Tweens::Kill("TimeSpentInGame");  // the heartbeat of an earlier scene
  Tweens::Sequence().AppendInterval(1).AppendCallback(&StampProfile).SetLoops(kInfiniteLoops).SetId("TimeSpentInGame");
}

void MainLoop::CheckMiner() {
  auto& profile = PlayerDataManager::playerData;
  if (!profile) return;
  int32_t hours = OfflineRewardHours(DateTime::Now(), profile->LastSessionTime);
  // No full reward hour leaves both the panel and the wallet untouched.
  if (hours == 0) return;
  ComponentExtensions::SetText(MinerText.Get(), std::to_string(hours) + "K");
  if (UIPanel* panel = MinerUI.Get()) panel->ActivatePanel();
  // Saved by the next heartbeat, within a second.
  profile->money = SaturatingAdd(profile->money, hours * kOfflineRewardPerHour);
  // Fired after the sum is stored, so the value sent and the profile agree.
  GameEvents::OnWalletChanged.Fire(profile->money);
}

void MainLoop::closeMinerAndStartGame() {
  if (UIPanel* panel = MinerUI.Get()) panel->DeactivatePanel();
  StartGame();
}

// Fades a canvas and, at the end, switches its object off if the target is 0 or on if it is above.
// It does not switch the object on at the start, so callers show it first. A negative `from`
// starts at the present alpha; an object without a CanvasGroup is left alone.
void MainLoop::fadeCanvas(GameObject* canvas, float from, float to, float duration) {
  CanvasGroup* group = canvas ? canvas->GetComponent<CanvasGroup>() : nullptr;
  if (!group) return;
  if (from >= 0) group->alpha = from;
  ObjectHandle target = canvas->Handle();  // a plain handle: the callback stays allocation-free
  Tweens::Field(*group, group->alpha, to, duration).OnComplete([target, to] {
    // The object may be destroyed during the fade, so the handle is resolved only now and may give
    // null.
    if (auto* o = static_cast<GameObject*>(Object::Resolve(target))) o->SetActive(to > 0);
  });
}

void MainLoop::fadeCanvasIfNeeded(GameObject* canvas, float from, float to, float duration) {
  CanvasGroup* group = canvas ? canvas->GetComponent<CanvasGroup>() : nullptr;
  // Already at the target means no tween, so `from` is not applied and the canvas does not flash.
  if (group && group->alpha != to) fadeCanvas(canvas, from, to, duration);
}

// Changes only the alpha: the end colour copies the present red, green and blue. Unlike fadeCanvas
// it leaves the object active when the image has faded out.
void MainLoop::fadeImage(GameObject* obj, float from, float to, float duration) {
  Image* image = obj ? obj->GetComponentInChildren<Image>(true) : nullptr;
  if (!image) return;
  image->color.a = from;
  Color end = image->color;
  end.a = to;
  Tweens::Field(*image, image->color, end, duration);
}

}  // namespace korvane
