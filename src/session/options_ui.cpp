/*
 * Runs the options page: it stores the sound, music and vibration switches in the player profile,
 * asks for a rating, and leads the player through sign-in to the leaderboard and its watchable
 * runs. Opening the board signs in first if needed, asks for a name when the service wants one,
 * then loads the entries and fills the view. Service and page callbacks may come after the page
 * has gone, so they hold weak-style references and look the page up again before using it. The
 * entries last shown are kept with their board, because a later press on a row is resolved against
 * them.
 */
#include "session/options_ui.h"

#include <memory>

#include "foundation/delegates_extensions.h"
#include "foundation/localized_text.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/log.h"
#include "platform/services/browser.h"
#include "platform/services/dialog.h"
#include "platform/services/haptics.h"
#include "platform/ui/rect_transform.h"
#include "services/game_services.h"
#include "services/player_name.h"
#include "session/daily_challenge.h"
#include "session/game_loader.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "session/tutorial_progress.h"
#include "session/watch_link.h"

namespace korvane {
namespace {

void RequestSelectionHaptic() {
  if (MainLoop* loop = MainLoop::Instance()) loop->programSelectionHapticImpactThisFrame();
}

void SaveProfile() {
  if (PlayerDataManager::playerData) PlayerDataManager::SavePlayerData();
}

// The running session's configuration decides; the loader's is used only while no controller is
// registered.
bool SupportRating() {
  const MainLoop* loop = MainLoop::Instance();
  return loop ? loop->gameConfig.supportRating : GameLoader::CurrentGameConfig.supportRating;
}

// Empty when no controller is registered. The id it returns is the one PerformSignIn picks for the
// platform.
std::string Board() {
  MainLoop* loop = MainLoop::Instance();
  return loop ? loop->LeaderBoardID : std::string();
}

std::string Formatted(int64_t n) { return ScoreManager::FullFormat(n); }

// What the pages show is written here in English and shown in the player's language.
std::string Shown(std::string_view english) { return LocalizedText::GetLocalizedText(english); }

}  // namespace

std::string OptionsUI::StoreAddress() { return "market://details?id=" + AppInfo::PackageIdentifier(); }

// Each enabling allows one new logo move and puts the option list back to height 0 in its parent,
// keeping its x and z.
void OptionsUI::OnEnable() {
  moveLogoDone = false;
  hdiff = 84;
  if (GameObject* list = OptionList.Get()) {
    Transform& t = list->transform();
    Vector3 p = t.localPosition();
    t.SetLocalPosition({p.x, 0, p.z});
    if (auto* rect = list->GetComponent<RectTransform>()) rect->sizeDelta.y = 1000;
  }
}

// Brings the buttons in line with the saved profile by pressing those whose setting is off, so
// their own listeners do the switching. A layer with no saved entry counts as on. With sound
// missing, music false and vibration true, only the music button is pressed.
void OptionsUI::Init() {
  if (!PlayerDataManager::playerData) PlayerDataManager::LoadPlayerData();
  auto& profile = PlayerDataManager::playerData;
  if (!profile) return;
  const bool* sound = profile->AudioLayerToggle.Find(EAudioLayer::Sound);
  const bool* music = profile->AudioLayerToggle.Find(EAudioLayer::Music);
  // The three values are copied before any press, so a listener that writes to the profile can't
  // change which buttons are pressed after it.
  const std::pair<const Ref<Button>*, bool> buttons[] = {
      {&SoundButton, sound ? *sound : true}, {&MusicButton, music ? *music : true}, {&VibrationButton, profile->IsVibrationOn}};
  for (const auto& [button, on] : buttons)
    if (Button* b = button->Get(); b && !on) b->onClick.Invoke();
  // A setting that is on presses no button, so the haptics are told directly here.
  Haptics::SetEnabled(profile->IsVibrationOn);
}

void OptionsUI::OnToggleSound(bool isOn) {
  if (auto& profile = PlayerDataManager::playerData) profile->AudioLayerToggle[EAudioLayer::Sound] = isOn;
  SaveProfile();
  RequestSelectionHaptic();
  // Applies the switch and plays the sound-on chime (heard only when sound is now on).
  DelegatesExtensions::SafeInvoke(audioLayerSwitched, EAudioLayer::Sound, isOn);
}

void OptionsUI::OnToggleMusic(bool isOn) {
  if (auto& profile = PlayerDataManager::playerData) profile->AudioLayerToggle[EAudioLayer::Music] = isOn;
  SaveProfile();
  RequestSelectionHaptic();
  DelegatesExtensions::SafeInvoke(audioLayerSwitched, EAudioLayer::Music, isOn);
}

void OptionsUI::OnToggleVibration(bool isOn) {
  if (auto& profile = PlayerDataManager::playerData) profile->IsVibrationOn = isOn;
  Haptics::SetEnabled(isOn);
  SaveProfile();
  RequestSelectionHaptic();
}

void OptionsUI::OnClickRateUs() {
  auto& profile = PlayerDataManager::playerData;
  // After a best score the question comes only until the player has rated; the page's own
  // button always asks.
  if (profile && profile->IsRated && !IsPanelActive) return;
  // The answer arrives through a callback, so the address is captured by value.
  const std::string store = StoreAddress();
  Dialog::Question q;
  q.message = LocalizedText::GetLocalizedText("Do you like {0} ?", AppInfo::ProductName());
  q.yes = Shown("Yes");
  q.no = Shown("No");
  Dialog::Ask(q, [store](bool yes) {
    // Whether rating is supported is checked when the answer comes, not when the question is put.
    // The profile is marked as rated only after a yes that passes this check, and saved before the
    // store opens.
    if (!yes || !SupportRating()) return;
    if (auto& p = PlayerDataManager::playerData) p->IsRated = true;
    SaveProfile();
    Browser::OpenUrl(store);
  });
}

void OptionsUI::OnClickLikeUs() { Browser::OpenUrl(LikeUsLink); }

void OptionsUI::OnClickTarnhollowLogo() { Browser::OpenUrl(TarnhollowLogoLink); }

void OptionsUI::OnClickReplayTutorial() {
  TutorialProgress::Replay();
  if (MainLoop* loop = MainLoop::Instance()) loop->closeCurrentPage();
}

// Lifts the logo by hdiff and shrinks it to 0.8 of its size to make room for the banner. Both
// steps build on the current values, so the flag matters: a second banner event would otherwise
// lift it by 168 in all and shrink it to 0.64. A hidden logo leaves the flag unset, so a later
// event can still move it.
void OptionsUI::moveLogoToWithBannerPosition() {
  GameObject* logo = tarnhollowLogo.Get();
  if (moveLogoDone || !logo || !logo->activeInHierarchy()) return;
  moveLogoDone = true;
  Transform& t = logo->transform();
  t.SetPosition(t.position() + Vector3{0, hdiff, 0});
  t.SetLocalScale(t.localScale() * 0.8f);
}

void OptionsUI::OnClickLeaderboard() {
  // The options page's confetti falls over every page: the board and the sign-in are read.
  if (MainLoop* loop = MainLoop::Instance()) loop->stopConfetti(true);
  if (MainLoop::isSignedIn()) LeaderboardSignIn();
  else PerformSignInAndShowLeaderBoard();
}

void OptionsUI::PerformSignInAndShowLeaderBoard() {
  Ref<OptionsUI> self = this;
  PerformSignIn([self] {
    if (OptionsUI* o = self.Get()) o->LeaderboardSignIn();
  }, true);
}

// Picks the platform's leaderboard id first, even if no sign-in follows. When the service is
// already signed in it returns without running the action, so a caller that needs the action must
// check beforehand, as OnClickLeaderboard does.
void OptionsUI::PerformSignIn(std::function<void()> action, bool askName) {
  if (MainLoop* loop = MainLoop::Instance())
    loop->LeaderBoardID = AppInfo::CurrentPlatform() == AppInfo::Platform::Android ? loop->AndroidLeaderboardID
                                                                                   : loop->iOSLeaderBoardID;
  GameService& service = GameServices::Current();
  if (service.IsSignedIn()) return;
  Ref<OptionsUI> self = this;
  service.SignIn("", [self, action, askName](const ServiceResult& r) {
    // If the page has gone, the action is dropped and only a failure is logged. A reply that a
    // name is needed goes to AskName when the caller allows it; otherwise it ends as a failed
    // sign-in.
    OptionsUI* o = self.Get();
    if (!r.ok && r.needsName && askName && o) {
      o->AskName(action);
      return;
    }
    if (o) o->FinishSignIn(r.ok, r.error, action);
    else if (!r.ok) Log::Info("signed in failed: " + r.error);
  });
}

void OptionsUI::AskName(std::function<void()> action) {
  SignInView* view = signInView.Get();
  if (!view) {
    FinishSignIn(false, "no sign-in page", action);
    return;
  }
  Ref<OptionsUI> self = this;
  Ref<SignInView> page = view;
  // The action travels with both handlers, but FinishSignIn runs it only after a successful
  // sign-in.
  view->onCancel = [self, action] {
    if (OptionsUI* o = self.Get()) o->FinishSignIn(false, "the player cancelled the sign-in", action);
  };
  view->onSubmit = [self, page, action](const std::string& typed) {
    std::string why;
    std::optional<std::string> name = CheckPlayerName(typed, &why);
    SignInView* v = page.Get();
    // A rejected name never reaches the service: the reason is shown and the page stays open for
    // another try. A failed sign-in keeps it open too; only success closes it.
    if (!name) {
      if (v) v->ShowMessage(Shown(why));
      return;
    }
    if (v) v->ShowMessage(Shown("Signing in..."));
    GameServices::Current().SignIn(*name, [self, page, action](const ServiceResult& r) {
      if (SignInView* p = page.Get()) {
        if (r.ok) p->Close();
        else p->ShowMessage(Shown("Could not sign in. Try again later."));
      }
      if (OptionsUI* o = self.Get()) o->FinishSignIn(r.ok, r.error, action);
    });
  };
  view->Open(Shown("Choose a name for the leaderboard"));
}

void OptionsUI::FinishSignIn(bool ok, const std::string& error, const std::function<void()>& action) {
  if (!ok) {
    Log::Info("signed in failed: " + error);
    return;
  }
  Log::Info("Player is signed in");
  DelegatesExtensions::SafeInvoke(action);
}

std::string OptionsUI::ShownBoard() const { return showChallengeBoard ? ChallengeBoard(TodayUtc()) : Board(); }

void OptionsUI::LeaderboardSignIn() {
  Ref<OptionsUI> self = this;
  // Fixed at the time of the request, so the answer is labelled and stored under the board that
  // was asked for, even if the tab or the UTC day changes meanwhile.
  const std::string board = ShownBoard();
  GameServices::Current().LoadLeaderboard(board, leaderboardRows, [self, board](const ServiceResult& r,
                                                                               const LeaderboardPage& page) {
    OptionsUI* o = self.Get();
    LeaderboardView* view = o ? o->leaderboardView.Get() : nullptr;
    if (!r.ok || !view) {
      Log::Info("Failed to start Leaderboards native view: " + (r.ok ? std::string("no leaderboard page") : r.error));
      return;
    }
    // A run of a challenge can be watched: its replay proved its score.
    const std::optional<ChallengeDay> day = ChallengeDayOfBoard(board);
    std::vector<LeaderboardView::Row> rows;
    // Rows keep the order of page.top, so a row's index is also its index in shownEntries_. The
    // player's own row is recognised by name, and a run can be watched only on a challenge board
    // and with a player id.
    for (const LeaderboardEntry& e : page.top)
      rows.push_back({"#" + std::to_string(e.rank), e.name, Formatted(e.score), e.name == page.playerName,
                      day && !e.playerId.empty()});
    o->shownEntries_ = page.top;
    o->shownEntriesBoard_ = board;
    std::string own = page.playerName;
    // Rank and best score are shown only when both are present; with either one absent the line
    // says there is no score yet.
    if (page.ownRank && page.ownBest)
      own += "  #" + std::to_string(*page.ownRank) + "  " + Shown("best") + " " + Formatted(*page.ownBest);
    else
      own += "  " + Shown("no score yet");
    std::string where = Shown(GameServices::Current().Describe() == "local" ? "ON THIS DEVICE" : "ONLINE");
    if (day) where += "  \u00b7  " + day->Text();
    view->Fill(rows, own, where);
    view->ShowTab(day.has_value());
    Ref<OptionsUI> again = o;
    view->onTab = [again](bool challenge) {
      if (OptionsUI* p = again.Get()) p->OnClickBoardTab(challenge);
    };
    view->onWatch = [again](int row) {
      if (OptionsUI* p = again.Get()) p->OnClickWatch(row);
    };
    if (!view->IsPanelActive) view->ActivatePanel();
    Log::Info("User opened Leaderboards native view");
    // Saved at once: a run may end before the next periodic save, and the next start must sign in.
    if (auto& profile = PlayerDataManager::playerData; profile && !profile->UpdateLeaderboard) {
      // SubmitScore sends nothing until this is set, so the first board successfully shown is what
      // turns score submission on.
      profile->UpdateLeaderboard = true;
      PlayerDataManager::SavePlayerData();
    }
  });
}

// Pressing the tab already shown loads nothing. Otherwise the choice must change before the load,
// because LeaderboardSignIn reads it through ShownBoard.
void OptionsUI::OnClickBoardTab(bool challenge) {
  if (challenge == showChallengeBoard) return;
  showChallengeBoard = challenge;
  RequestSelectionHaptic();
  LeaderboardSignIn();
}

void OptionsUI::OnClickWatch(int row) {
  LeaderboardView* view = leaderboardView.Get();
  // One run at a time: a second press while one is on its way asks for nothing more.
  if (row < 0 || static_cast<size_t>(row) >= shownEntries_.size() || !WatchLink::watch || watchAsked_) return;
  const LeaderboardEntry& e = shownEntries_[static_cast<size_t>(row)];
  if (e.playerId.empty()) return;
  RequestSelectionHaptic();
  if (view) view->ShowMessage(Shown("Downloading the run..."));
  // Set before the request, so that a callback arriving during the call can clear it again; set
  // afterwards, it would block every later press.
  watchAsked_ = true;
  Ref<OptionsUI> self = this;
  WatchLink::watch({shownEntriesBoard_, e.playerId, e.name, [self](const std::string& why) {
                      OptionsUI* o = self.Get();
                      if (!o) return;
                      o->watchAsked_ = false;
                      if (LeaderboardView* v = o->leaderboardView.Get()) v->ShowMessage(Shown(why));
                    }});
}

// Sends to the main board whichever tab is showing. Nothing is sent without a profile, before
// UpdateLeaderboard is set or while signed out, and a failed submission is logged without a retry.
void OptionsUI::SubmitScore(int64_t score) {
  auto& profile = PlayerDataManager::playerData;
  if (!profile || !profile->UpdateLeaderboard || !MainLoop::isSignedIn()) return;
  GameServices::Current().SubmitScore(Board(), score, 0, [](const ServiceResult& r) {
    if (r.ok) Log::Info("Score submitted successfully");
    else Log::Info("Failed to submit score: " + r.error);
  });
}

}  // namespace korvane
