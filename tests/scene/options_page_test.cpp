// The options page on the real scene: the switches, the rating question and the leaderboard's
// sign-in and submissions, with the game service replaced by one the test answers by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "persistence/player_data_manager.h"
#include "platform/core/log.h"
#include "platform/services/browser.h"
#include "platform/services/dialog.h"
#include "platform/services/haptics.h"
#include "scene/scene_fixture.h"
#include "services/game_services.h"
#include "session/daily_challenge.h"
#include "session/options_ui.h"
#include "session/watch_link.h"
#include "session/score_manager.h"
#include "ui/on_off_button.h"

namespace korvane {
namespace {

constexpr const char* kAdaId = "0123456789abcdef0123456789abcdef";

// Answers only when the test releases them; records every submission.
class HandService : public GameService {
 public:
  std::string Describe() const override { return "hand"; }
  bool IsSignedIn() const override { return signedIn; }
  std::string PlayerName() const override { return signedIn ? "Ada" : ""; }
  // Only sign-ins wait for the test: the request is queued here and its callback runs in Answer.
  // Submissions, loads and downloads call back before they return.
  void SignIn(std::string name, Done done) override { signIns.push_back({std::move(name), std::move(done)}); }
  // Records the score even when signed out, so an empty `submitted` shows that the game itself
  // held the score back.
  void SubmitScore(std::string, int64_t score, int64_t, Done done) override {
    submitted.push_back(score);
    if (done) done(ServiceResult{true, ""});
  }
  void SubmitRun(std::string board, int64_t score, std::string, RunDone done) override {
    runs.push_back({board, score});
    if (done) done(RunStatus{RunStatus::State::Unverified, score, 1, "", true});
  }
  // Every load counts in `loads`, but only those asking for more than one row reach `boards`, so
  // boards.back() is the last board the page asked for. A failed load still hands over the rows:
  // the caller has to go by the result, not by the page being empty.
  void LoadLeaderboard(std::string board, int limit, PageDone done) override {
    ++loads;
    if (limit > 1) boards.push_back(board);
    LeaderboardPage page;
    page.top.push_back({1, "Ada", 50, kAdaId});
    if (unnamedSecond) page.top.push_back({2, "Bo", 40, ""});
    page.playerName = "Ada";
    if (done) done(loadFails ? ServiceResult{false, "no network"} : ServiceResult{true, ""}, page);
  }
  void DownloadReplay(std::string board, std::string playerId, size_t, BytesDone done) override {
    downloads.push_back(board + "/" + playerId);
    if (done) done(ServiceResult{false, "no network"}, "");
  }
  void Poll() override {}
  void Drain() override {}

  // Answers the oldest sign-in still waiting.
  void Answer(ServiceResult r) {
    ASSERT_FALSE(signIns.empty());
    // The entry is moved out and erased before its callback runs, because the callback may ask for
    // another sign-in and so change the vector. `signedIn` is set first for a similar reason: code
    // run by the callback already finds the service signed in.
    auto [name, done] = std::move(signIns.front());
    signIns.erase(signIns.begin());
    if (r.ok) signedIn = true;
    if (done) done(r);
  }

  bool signedIn = false;
  bool loadFails = false;
  bool unnamedSecond = false;  // a second row whose player the service does not name
  std::vector<std::pair<std::string, int64_t>> runs;
  int loads = 0;
  std::vector<std::string> boards;  // the page's loads (the menu's challenge line asks for one row)
  std::vector<std::pair<std::string, Done>> signIns;
  std::vector<int64_t> submitted;
  std::vector<std::string> downloads;
};

class OptionsPageTest : public SceneFixture {
 protected:
  OptionsPageTest() {
    parts.level = false;
    auto owned = std::make_unique<HandService>();
    // GameServices takes the ownership; this plain pointer is kept to steer the service and read
    // its records. It does not follow a later GameServices::Use.
    service = owned.get();
    GameServices::Use(std::move(owned));
    // The tests compare QuestionsAsked() with absolute counts, so questions left from an earlier
    // test must not be counted.
    Dialog::Reset();
  }
  OptionsUI& options() { return *loop().OptionsPage.Get(); }
  KorvanePlayerData& profile() { return *PlayerDataManager::playerData; }
  // Reads what the switch shows, not the profile, so a test can compare the two.
  static bool Switch(const Ref<Button>& button) { return button->gameObject()->GetComponent<OnOffButton>()->isOn; }
  // Plays a run that scores `score` and loses every ball.
  void PlayRunScoring(int score) {
    loop().StartGame();
    Frame();
    ScoreManager::Instance()->AddScore(score);
    while (paddle().BallCount() > 0) paddle().Hit(nullptr, {}, 0);
    Frame();
  }
  // Builds the scene anew while the class-wide state, the profile included, stays in memory.
  // References to objects of the old scene must not be used afterwards; options(), loop() and
  // paddle() look theirs up at each call.
  void Reload() {
    engine.LoadScene("main");
    Frame();
  }

  HandService* service = nullptr;
  LogCapture log;
};

TEST_F(OptionsPageTest, TheSwitchesShowTheStoredSettingsAndSurviveARestart) {
  Build();
  profile().AudioLayerToggle[EAudioLayer::Sound] = false;  // music stays on
  PlayerDataManager::SavePlayerData();
  Reload();
  EXPECT_FALSE(Switch(options().SoundButton));
  EXPECT_TRUE(Switch(options().MusicButton)) << "only the switch whose setting is off is clicked";
  EXPECT_TRUE(Switch(options().VibrationButton));

  // The test asks for no save after this click, so the checks after the restart hold only if the
  // change reached the file without its help.
  options().VibrationButton->onClick.Invoke();  // the player turns vibration off
  EXPECT_FALSE(profile().IsVibrationOn);
  EXPECT_FALSE(Haptics::Enabled()) << "all haptic feedback stops at once";

  // A restart: class-wide values and the profile in memory go; the file stays.
  Engine::ResetStatics();
  // `service` still holds the address of the first service, so the rest of this test must not use
  // it.
  GameServices::Use(std::make_unique<HandService>());
  // Haptics are back at their default, on. The "off" seen after the reload can therefore come only
  // from the stored profile, not from a value left in memory.
  ASSERT_TRUE(Haptics::Enabled());
  Reload();
  EXPECT_FALSE(Haptics::Enabled());
  EXPECT_FALSE(Switch(options().VibrationButton));
  EXPECT_FALSE(Switch(options().SoundButton));
  EXPECT_FALSE(profile().AudioLayerToggle[EAudioLayer::Sound]);
}

TEST_F(OptionsPageTest, RatedOnceTheBestScoreNoLongerAsksButThePagesButtonDoes) {
  Build();
  profile().NumberOfGamesCounter = 20;
  Dialog::SetScriptedAnswer(true);
  PlayRunScoring(120);  // a new best after more than 14 games
  ASSERT_EQ(Dialog::QuestionsAsked(), 1);
  EXPECT_EQ(Dialog::LastQuestion().message, "Do you like Korvane ?");
  EXPECT_TRUE(profile().IsRated);
  EXPECT_EQ(Browser::LastUrl(), "market://details?id=com.korvane.game");

  Reload();
  // 200 beats the 120 of the first run, so this is a new best again and only IsRated can hold the
  // question back.
  PlayRunScoring(200);
  EXPECT_EQ(Dialog::QuestionsAsked(), 1) << "rated: no question after a best";

  Reload();
  loop().showOptionPage();
  Frame(30);
  ASSERT_TRUE(options().IsPanelActive);
  options().OnClickRateUs();
  EXPECT_EQ(Dialog::QuestionsAsked(), 2) << "the page's own button still asks";
}

// The first 120 is a best and asks once. The second 120 only equals it, so the count stays at 1: a
// best has to be strictly higher.
TEST_F(OptionsPageTest, AnEqualScoreIsNoBestAndAsksNothing) {
  Build();
  profile().NumberOfGamesCounter = 20;
  PlayRunScoring(120);
  ASSERT_EQ(Dialog::QuestionsAsked(), 1);
  Reload();
  PlayRunScoring(120);
  EXPECT_EQ(Dialog::QuestionsAsked(), 1);
}

TEST_F(OptionsPageTest, WithRatingSupportOffYesChangesNothing) {
  Build();
  loop().gameConfig.supportRating = false;
  Dialog::SetScriptedAnswer(true);
  // The fixture does not reset the browser, so an address from an earlier test may still be there.
  // The check is that it stays the same, not that it is empty.
  const std::string lastUrl = Browser::LastUrl();
  options().OnClickRateUs();
  ASSERT_EQ(Dialog::QuestionsAsked(), 1);
  EXPECT_FALSE(profile().IsRated);
  EXPECT_EQ(Browser::LastUrl(), lastUrl) << "the store is not opened";
}

TEST_F(OptionsPageTest, TheLinksOpenTheirAddressesAndTheLogoMovesOncePerOpening) {
  Build();
  options().OnClickLikeUs();
  EXPECT_EQ(Browser::LastUrl(), options().LikeUsLink);
  options().OnClickTarnhollowLogo();
  EXPECT_EQ(Browser::LastUrl(), options().TarnhollowLogoLink);

  loop().showOptionPage();
  Frame(30);
  Transform& logo = options().tarnhollowLogo->transform();
  // Position and scale are copied, not referenced, so they still serve as the starting point once
  // the reload has replaced the logo.
  const Vector3 at = logo.position();
  const Vector3 scale = logo.localScale();
  // Called twice on purpose: if both calls counted, the logo would be 168 higher and at 0.64 of
  // its scale instead of 84 and 0.8.
  options().moveLogoToWithBannerPosition();
  options().moveLogoToWithBannerPosition();
  EXPECT_FLOAT_EQ(logo.position().y, at.y + 84);
  EXPECT_FLOAT_EQ(logo.localScale().x, scale.x * 0.8f) << "moved and scaled once";
  loop().closeCurrentPage();  // leaving a page reloads the scene: the next opening has a new logo
  Frame(30);
  loop().showOptionPage();
  Frame(30);
  Transform& fresh = options().tarnhollowLogo->transform();
  EXPECT_FLOAT_EQ(fresh.position().y, at.y);
  options().moveLogoToWithBannerPosition();
  EXPECT_FLOAT_EQ(fresh.position().y, at.y + 84) << "a new opening allows one more move";
}

TEST_F(OptionsPageTest, APlayerWhoNeverOpenedTheLeaderboardNeverSignsInNorSubmits) {
  Build();
  EXPECT_TRUE(service->signIns.empty()) << "no sign-in at start";
  // Set directly, without a callback. What keeps the score back is then the profile's
  // UpdateLeaderboard, which is still off, and not the state of the service.
  service->signedIn = true;  // even when the service is signed in by itself
  PlayRunScoring(30);
  EXPECT_TRUE(service->submitted.empty());
}

TEST_F(OptionsPageTest, TheButtonSignsInFirstAndThenShowsTheLeaderboard) {
  Build();
  options().OnClickLeaderboard();
  // The third value is what brings up the sign-in page. A failure without it, as in
  // AFailedSignInOrAFailedLoadShowsNoLeaderboard, leaves the page closed.
  service->Answer(ServiceResult{false, "no player name chosen yet", true});
  SignInView* signIn = options().signInView.Get();
  Frame(30);
  ASSERT_TRUE(signIn->IsPanelActive) << "no player yet: the sign-in page asks for a name";
  signIn->SetName("   ");
  signIn->Submit();
  EXPECT_TRUE(service->signIns.empty()) << "a blank name is refused before the service hears of it";
  signIn->SetName("Ada");
  signIn->Submit();
  ASSERT_EQ(service->signIns.size(), 1u);
  EXPECT_EQ(service->signIns[0].first, "Ada");
  EXPECT_EQ(service->loads, 0) << "nothing is shown before the sign-in completes";
  service->Answer(ServiceResult{true, ""});
  // The board opened: that is on disk at once, before any periodic save (a run may end first).
  PlayerDataManager::FlushSaves();
  // Reads the profile back from storage, since the one in memory would show the flag even if it
  // had never been saved.
  std::optional<KorvanePlayerData> stored = PlayerDataManager::LoadStored(false).profile;
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->UpdateLeaderboard);
  Frame(30);
  EXPECT_TRUE(log.Contains("Player is signed in"));
  EXPECT_TRUE(options().leaderboardView->IsPanelActive);
  EXPECT_FALSE(signIn->IsPanelActive);
  EXPECT_EQ(options().leaderboardView->RowsShown(), 1);
  EXPECT_TRUE(log.Contains("User opened Leaderboards native view"));
  EXPECT_TRUE(profile().UpdateLeaderboard);

  PlayRunScoring(40);
  Reload();  // "continue" after the game-over screen
  // A score of 0 after 40 cannot be a best, so its submission shows that bests are not singled
  // out.
  PlayRunScoring(0);
  EXPECT_EQ(service->submitted, (std::vector<int64_t>{40, 0})) << "every finished run, not only bests";
  EXPECT_EQ(log.Count(LogLevel::Info, "Score submitted successfully"), 2);
}

TEST_F(OptionsPageTest, AFailedSignInOrAFailedLoadShowsNoLeaderboard) {
  Build();
  options().OnClickLeaderboard();
  service->Answer(ServiceResult{false, "the service is down"});
  Frame(30);
  EXPECT_TRUE(log.Contains("signed in failed: the service is down"));
  EXPECT_FALSE(options().signInView->IsPanelActive);
  EXPECT_FALSE(options().leaderboardView->IsPanelActive);
  EXPECT_EQ(service->loads, 0);
  EXPECT_FALSE(profile().UpdateLeaderboard);

  // With the service signed in, the second click goes straight to the load, so this half tests the
  // failed load alone.
  service->signedIn = true;
  service->loadFails = true;
  options().OnClickLeaderboard();
  Frame(30);
  EXPECT_TRUE(log.Contains("Failed to start Leaderboards native view: no network"));
  EXPECT_FALSE(options().leaderboardView->IsPanelActive);
  EXPECT_FALSE(profile().UpdateLeaderboard);
}

TEST_F(OptionsPageTest, ARunThatEndsBeforeTheSignInCompletesIsNotSubmitted) {
  Build();
  profile().UpdateLeaderboard = true;
  PlayerDataManager::SavePlayerData();
  Reload();
  ASSERT_EQ(service->signIns.size(), 1u) << "the leaderboard was opened once: sign in at every start";
  EXPECT_EQ(service->signIns[0].first, "") << "silently, as the player chosen before";
  // The sign-in is still queued when this run ends. Its 25 is not sent later either: the list at
  // the end holds only the 60.
  PlayRunScoring(25);
  EXPECT_TRUE(service->submitted.empty());
  service->Answer(ServiceResult{true, ""});
  Reload();
  EXPECT_TRUE(service->signIns.empty()) << "signed in: no new sign-in";
  PlayRunScoring(60);
  EXPECT_EQ(service->submitted, (std::vector<int64_t>{60}));
}

// Today's challenge is a tab of the page; each of its rows whose player the service names
// offers the run, and the button asks for that player's run on that board.
TEST_F(OptionsPageTest, TheChallengeTabOffersEachProvenRunAndItsButtonAsksForThatRun) {
  Build();
  service->signedIn = true;
  service->unnamedSecond = true;
  std::vector<WatchLink::Request> asked;
  WatchLink::watch = [&asked](WatchLink::Request r) { asked.push_back(std::move(r)); };
  // Clears the class-wide hook on every way out, a failed ASSERT included. Declared after `asked`,
  // it is destroyed before it, so the hook never outlives the vector its lambda refers to.
  struct Unset {
    ~Unset() { WatchLink::watch = nullptr; }
  } unset;
  options().OnClickLeaderboard();
  Frame(30);
  LeaderboardView& view = *options().leaderboardView;
  ASSERT_TRUE(view.IsPanelActive);
  EXPECT_EQ(service->boards.back(), "main");
  EXPECT_EQ(view.RowsShown(), 2);
  EXPECT_EQ(view.WatchButtonsShown(), 0) << "the all-time board proves no score: nothing to watch";

  view.challengeTab->onClick.Invoke();
  Frame();
  const std::string today = ChallengeBoard(TodayUtc());
  EXPECT_EQ(service->boards.back(), today);
  EXPECT_EQ(view.RowsShown(), 2);
  // Ada's row carries an id and Bo's is empty, so two rows give one button.
  EXPECT_EQ(view.WatchButtonsShown(), 1) << "only the row whose player the service names";
  EXPECT_TRUE(view.watchButtons[0]->gameObject()->activeSelf());
  EXPECT_NE(view.boardLine->text().find(today.substr(6)), std::string::npos) << view.boardLine->text();

  view.watchButtons[0]->onClick.Invoke();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].board, today);
  EXPECT_EQ(asked[0].playerId, kAdaId);
  EXPECT_EQ(asked[0].playerName, "Ada");
  EXPECT_EQ(view.messageLine->text(), "Downloading the run...");
  view.watchButtons[0]->onClick.Invoke();
  EXPECT_EQ(asked.size(), 1u) << "one run at a time";
  // The test plays the failed download by calling the request's own callback. That shows the
  // reason and also ends the wait, so the next click asks again.
  asked[0].refused("The run's replay is damaged");
  EXPECT_TRUE(view.messageLine->gameObject()->activeSelf());
  EXPECT_EQ(view.messageLine->text(), "The run's replay is damaged");
  view.watchButtons[0]->onClick.Invoke();
  EXPECT_EQ(asked.size(), 2u) << "refused, the run can be asked for again";

  view.allTimeTab->onClick.Invoke();
  Frame();
  EXPECT_EQ(service->boards.back(), "main");
  EXPECT_EQ(view.WatchButtonsShown(), 0);
  EXPECT_FALSE(view.messageLine->gameObject()->activeSelf()) << "a new board clears the old message";
}

}  // namespace
}  // namespace korvane
