#pragma once
// The session controller: the game states (menu, playing, game over), the menu intro, the
// start of a run, the game-over screen, the restart by reloading the scene, and the per-frame
// chores the whole game shares (one haptic pulse a frame, periodic garbage collection, the
// reaction to slow frames). Every scene load creates it afresh in the menu state; the
// class-wide values survive.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/services/haptics.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"
#include "session/game_config.h"
#include "session/game_state.h"
#include "ui/ui_panel.h"

namespace korvane {

class OptionsUI;
class Skin;
class TuningRecord;

class MainLoop : public Component, public SceneSingleton<MainLoop> {
  KORVANE_COMPONENT(MainLoop)
  KORVANE_METHODS(MainLoop, KORVANE_METHOD(MainLoop, BackFromLowPerformance))

 public:
  GameState GetGameState() const;
  // The registered controller's state and star bonus; the menu and no bonus without one.
  static GameState CurrentState();
  static bool IsInvincible();

  void StartGame();
  void StartGameOverScreen();
  // The screen itself, `deathPauseSeconds` after the run ended: count-up, revives, continue.
  void revealGameOverScreen();
  void ContinueGame();
  void memoryCleanUp();
  // Revives from the game-over screen: every block on screen goes (their effects pop one
  // after another), a new snake starts two units below the place of death, with the balls it
  // had at its first touch of the block that killed it (ifrecord) or the starting count, and
  // the run goes on with its score. Only on the game-over screen.
  void reviveNow(bool ifrecord);

  // Haptic requests go through the once-a-frame slot; the last request of a frame wins.
  void programFailureHapticImpact() { HapticImpactThisFrame = HapticKind::Failure; }
  void programSuccessHapticImpactThisFrame() { HapticImpactThisFrame = HapticKind::Success; }
  void programSelectionHapticImpactThisFrame() { HapticImpactThisFrame = HapticKind::Selection; }
  // Block hits and kills are too frequent for a pulse each: these two ask for nothing.
  void programHighHapticImpactThisFrame() {}
  void programLightHapticImpact() {}

  // The sky (main_loop_sky.cpp): a 20 s first phase from InitColor1/InitColor2 to a1/a2, then
  // endless swings towards c1/c2 and of the exponent; the star's colours while a star bonus
  // runs, and a restart from the init colours after it. The guards are class-wide and the
  // material's tweens belong to no scene, so a reloaded scene's start does nothing and the
  // sky runs on undisturbed.
  void startSkyboxAnim();
  void startMainSkyboxAnim();
  void startInvincibilitySkybox();
  void forceRestartSkyboxAnim();
  void forceRestartSkyboxAnimIfNeeded();
  // Eight seconds of invincibility ("BonusStar") with the faster climb, the snake and the sky
  // in the star's colours. A star collected during the bonus changes nothing.
  void startBonusStar();

  // Celebration particles (main_loop_effects.cpp), copies of templates that remove
  // themselves once they have played. `position` is in screen pixels. White with no forced
  // duration (not above 0) plays the template as it is; otherwise every particle system of
  // the copy starts in `color`, and a forced duration sets its duration and lifetime.
  void playCelebrationFx(Vector2 position, Color color, float forcedDuration);
  void playCelebrationFxOnTapPosition(Color color);
  // White, white, orange and yellow at one place.
  void playMegaCelebrationFx(Vector2 position);
  void playBottomVFX();
  // Confetti over the game-over screen, and over the options page.
  void playConfetti();
  void playPageConfetti();
  // Stopped, what fell goes on falling; hidden, it goes at once (a revive resumes the run).
  void stopConfetti(bool hide = false);

  // The menu pages (session/main_loop_pages.cpp). Opening one pauses the world and fades the
  // start screen and the play field out; leaving it, or opening the shop from the badge,
  // reloads the scene so that the menu starts clean.
  void showSkinPage();
  void showOptionPage();
  void showPage();
  void closeCurrentPage();
  void openDirectToShop();
  bool IsShopManagerOpen() const;
  // Shows and shakes the menu's badge when the wallet pays for a new skin ("NotificationsAnim").
  void programNotificationAnim();
  // The banner area.
  void OnBannerShow();
  void OnBannerFail();
  // Counts the run's score up on the game-over screen ("GameOverCountDown").
  void programScoreAnim();
  // The count-up's step: 1, or enough that it lasts at most TotalMaxDuration.
  static int32_t ScoreAnimStep(int32_t score, float totalMaxDuration, float stepSeconds);

  // Fades of a UI subtree's group opacity, and of an image's colour. A negative `from` fades
  // from the current opacity. The canvas is shown or hidden by the end value when the fade
  // ends; a fade in must show it first. Nothing happens without a group (or an image).
  static void fadeCanvas(GameObject* canvas, float from, float to, float duration);
  static void fadeCanvasIfNeeded(GameObject* canvas, float from, float to, float duration);
  static void fadeImage(GameObject* obj, float from, float to, float duration);

  void LowPerformanceNow();
  void BackFromLowPerformance();

  // The one-second heartbeat that stamps the profile and saves it, and the reward for time
  // spent away (more than an hour since the last stamp).
  void TimeSpentInGame();
  void CheckMiner();
  void closeMinerAndStartGame();

  // The game service has a signed-in player.
  static bool isSignedIn();

  // Scene references; a missing one is skipped.
  Ref<OptionsUI> OptionsPage;
  Ref<GameObject> StartGameUI, TapToPlay, BestUI, InGameUI, GameOverUI, ContinueGameUI;
  Ref<GameObject> GameCanevas, Notifications;
  // The game-over screen's shop button with its badge, shown when a skin is newly affordable.
  Ref<GameObject> NotificationsGameOverScreen;
  // The menu pages: the backdrop behind any page and the skin page (the options page is
  // OptionsPage); the banner area and its placeholder.
  Ref<GameObject> pageBackground, pageSkins;
  Ref<GameObject> AdsPanel, AdsPanelDummy;
  Ref<UIPanel> MinerUI;
  Ref<Text> BestScoreUI, GameOverScore, GameOverBestScore, MinerText;
  // The game-over screen's coins paid into the wallet by this loss ("+N"), and its "new best"
  // badge, shown when the run beat the best score it started under.
  Ref<Text> GameOverCoins;
  Ref<GameObject> GameOverNewBest;
  // The template of a block's break burst, switched off; every break plays a copy of it, from
  // its pool when it has one (LevelSession::PlayBlockBreakEffect). None: breaks show no burst.
  Ref<GameObject> BlockBreakVFX;
  // The sky; it lives for the whole process (the renderer draws it behind every scene).
  Ref<Material> skyboxMat;
  // The celebration template, switched off, and the camera object whose view places its
  // copies (they go under it); the bottom effect's template and where its copies go.
  Ref<GameObject> CellebrationVFX, Camera_CellebrationVFX;
  Ref<GameObject> BottomVFX, Parent_BottomVFX;
  // Confetti over the game-over screen.
  Ref<ParticleSystem> Confetti;
  Ref<ParticleSystem> PageConfetti;  // the options page's, drawn over the pages

  // Tuning (data/session.json).
  float dropBallItemDensity = 0.3f;
  int32_t blockDifficultyFactor = 20;
  float pageAnimDuration = 0.4f;
  float TotalMaxDuration = 2;
  float speed = 0.01f;
  // Seconds between the loss of the last ball and the game-over screen's appearance.
  float deathPauseSeconds = 0.6f;
  float initExponent = 1.130866f;
  // Sky colours: top ("_Color1") and bottom ("_Color2") at the first phase's start and after a
  // restart, at its end, the far ends of the swings, and under the star.
  Color InitColor1{0.22f, 0.10f, 0.44f, 1}, InitColor2{0.03f, 0.06f, 0.20f, 1};
  Color a1{0.05f, 0.30f, 0.55f, 1}, a2{0.10f, 0.04f, 0.22f, 1};
  Color c1{0.45f, 0.12f, 0.48f, 1}, c2{0.02f, 0.12f, 0.26f, 1};
  Color star1{1.0f, 0.55f, 0.10f, 1}, star2{0.36f, 0.03f, 0.34f, 1};
  static constexpr const char* exponentTag = "_Exponent";
  static constexpr const char* color1Tag = "_Color1";
  static constexpr const char* color2Tag = "_Color2";

  GameConfig gameConfig;
  // The leaderboard's name per platform, and the one in use (set by the sign-in).
  std::string AndroidLeaderboardID = "main";
  std::string iOSLeaderBoardID = "main";
  std::string LeaderBoardID = "main";
  Ref<Camera> mainCamera;

  // Session state.
  bool inMenu = true;
  bool continueUIState = false;
  bool inOptions = false;
  bool invincible = false;
  bool pauseFireOnLowFrameRate = false;
  bool lowerTargetOnLowFrameRate = false;
  bool lowPerfSavingInProgress = false;
  int32_t bestAtRunStart = 0;  // the best score when the run left the menu (revives keep it)
  HapticKind HapticImpactThisFrame = HapticKind::None;

  // Class-wide values (they survive scene loads).
  static inline bool backFromPage = false;
  static inline bool LoadShopOnOpen = false;
  // The skin in use, one of the shop's; none is the plain look.
  static inline Skin* currentSkin = nullptr;
  // For the run figures: runs started and runs ended on the game-over screen, this process.
  static inline int32_t runsStarted = 0;
  static inline int32_t runsEnded = 0;
  static inline int32_t revives = 0;
  static inline int32_t shopBadgesShown = 0;  // game-over screens that announced a skin
  // Times the first-run tutorial appeared, this process.
  static inline int32_t tutorialShown = 0;
  // The sky animation has been started and not restarted since; the sky shows the star.
  static inline bool skyboxAnim = false;
  static inline bool invincibilityAnim = false;
  // The layer numbers, looked up at creation and whenever the scene names the layers; -1
  // before.
  static inline int32_t fireLayer = -1;
  static inline int32_t playerLayer = -1;
  static inline int32_t levelLayer = -1;
  static inline int32_t defaultLayer = -1;
  static void ResetStatics();
  static void LookUpLayers();

  // Reads this class's record of a tuning file over the current values.
  void ReadTuning(TuningRecord& record);

  // Slow-frame threshold and the hold-back it gives: trunc(dt / 0.015) + e.
  static int32_t PauseAutoFireAfterSlowFrame(float frameSeconds, bool lowerTarget);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SplashAdCall();
  void IntroStepA();
  // A celebration copy to play: one kept from before whose particles are gone, started afresh,
  // or a new copy, kept from then on. A skin bought in play copied the template's whole tree.
  GameObject* TakeCelebration(const GameObject& effect, GameObject& parent);
  GameObject* KeepNewCelebration(const GameObject& effect, GameObject& parent);

  // The copies that celebrations play, kept for the next; made at the start, enough for a
  // revive's four and the shop's while they still play.
  static constexpr size_t kCelebrationsKept = 8;
  std::vector<Ref<GameObject>> celebrations_;
  std::vector<ParticleSystem*> effectSystems_, copySystems_;
};

}  // namespace korvane
