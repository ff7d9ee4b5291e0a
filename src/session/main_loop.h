#pragma once
// The session controller: the game states (menu, playing, game over), the menu intro, the
// start of a run, the game-over screen, the restart by reloading the scene, and the per-frame
// chores the whole game shares (one haptic pulse a frame, periodic garbage collection, the
// reaction to slow frames). Every scene load creates it afresh in the menu state; the
// class-wide values survive.
#include <string_view>

#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"
#include "platform/services/haptics.h"
#include "platform/ui/text.h"
#include "session/game_config.h"
#include "session/game_state.h"
#include "ui/ui_panel.h"

namespace korvane {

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

  // The menu ambience and the options page bring these; until then they do nothing and the
  // session runs without them.
  void startSkyboxAnim() {}
  void forceRestartSkyboxAnimIfNeeded() {}
  void playBottomVFX() {}
  void playCelebrationFx(Vector2 /*screenPosition*/, Color /*color*/, float /*forcedDuration*/) {}
  void playCelebrationFxOnTapPosition(Color /*color*/) {}
  void playConfetti() {}
  void stopConfetti() {}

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

  // Scene references; a missing one is skipped.
  Ref<GameObject> StartGameUI, TapToPlay, BestUI, InGameUI, GameOverUI, ContinueGameUI;
  Ref<GameObject> GameCanevas, Notifications;
  // The menu pages: the backdrop behind any page, the skin page and the options panel; the
  // banner area and its placeholder.
  Ref<GameObject> pageBackground, pageSkins;
  Ref<UIPanel> pageOptions;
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

  // Tuning (data/session.json).
  float dropBallItemDensity = 0.3f;
  int32_t blockDifficultyFactor = 20;
  float pageAnimDuration = 0.4f;
  float TotalMaxDuration = 2;
  float speed = 0.01f;
  float initExponent = 1.130866f;

  GameConfig gameConfig;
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
};

}  // namespace korvane
