#pragma once
// The options page of the menu: the sound, music and vibration switches (kept in the profile),
// the rating question, the two links and the studio logo, the tutorial's replay, and the leaderboard: sign-in, the
// leaderboard page, and the submission of every finished run once the player has opened it.
#include <functional>
#include <string>
#include <vector>

#include "persistence/audio_layer.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "services/game_service.h"
#include "ui/leaderboard_view.h"
#include "ui/sign_in_view.h"
#include "ui/ui_panel.h"

namespace korvane {

class OptionsUI : public UIPanel {
  KORVANE_COMPONENT(OptionsUI)
 public:
  Ref<Button> SoundButton, MusicButton, VibrationButton, BackButton;
  std::string LikeUsLink = "https://tarnhollow.example/korvane";
  std::string TarnhollowLogoLink = "https://tarnhollow.example";
  Ref<GameObject> tarnhollowLogo;
  Ref<GameObject> OptionList;
  float hdiff = 84;
  bool moveLogoDone = false;

  // The pages of the game service: choosing a name, and the leaderboard itself.
  Ref<SignInView> signInView;
  Ref<LeaderboardView> leaderboardView;
  // Players shown on the leaderboard page.
  int leaderboardRows = 50;
  // The page shows today's challenge board instead of the all-time one (its tab, or a watched
  // run's return).
  bool showChallengeBoard = false;

  // The audio lives above the session: the scene connects what a switch changes there.
  std::function<void(EAudioLayer layer, bool isOn)> audioLayerSwitched;

  // The store address of the rating: "market://details?id=" and the package identifier.
  static std::string StoreAddress();

  void Init();
  void OnToggleSound(bool isOn);
  void OnToggleMusic(bool isOn);
  void OnToggleVibration(bool isOn);
  void OnClickRateUs();
  void OnClickLikeUs();
  void OnClickTarnhollowLogo();
  void OnClickContactUs() {}
  // The tutorial comes again at the next run: the page closes to the menu.
  void OnClickReplayTutorial();
  void moveLogoToWithBannerPosition();

  // Sign-in and the leaderboard. `askName`: with no player chosen yet, the sign-in page asks
  // for one (a button press); otherwise the sign-in fails quietly (the sign-in at start).
  void OnClickLeaderboard();
  void PerformSignIn(std::function<void()> action = {}, bool askName = false);
  void PerformSignInAndShowLeaderBoard();
  void LeaderboardSignIn();
  // The leaderboard page's tabs: the all-time board or today's challenge, loaded again.
  void OnClickBoardTab(bool challenge);
  // A row's watch button: the run of that row, downloaded and played.
  void OnClickWatch(int row);
  // The board the leaderboard page shows.
  std::string ShownBoard() const;
  // A finished run's score, when signed in and the leaderboard was once opened.
  static void SubmitScore(int64_t score);

 protected:
  void OnEnable() override;

 private:
  void AskName(std::function<void()> action);
  void FinishSignIn(bool ok, const std::string& error, const std::function<void()>& action);

  // The entries of the board shown, by row, and that board.
  std::vector<LeaderboardEntry> shownEntries_;
  std::string shownEntriesBoard_;
  bool watchAsked_ = false;  // a run to watch is on its way
};

}  // namespace korvane
