// The reminders' friendly hours: where a reminder wanted at a given moment lands, on weekdays
// and at weekends; and their texts and rival names.
#include "services/local_notification_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "foundation/localized_text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

using Manager = LocalNotificationManager;

// The month is fixed, so a case names only the day, which also settles whether it is a weekday or
// a weekend.
DateTime Day(int day, int hour, int minute, int second = 0) { return DateTime::FromCivil(2026, 12, day, hour, minute, second); }

TEST(LocalNotificationTime, AReminderLandsInTheWindowNearestItsTarget) {
  // 2026-12-21 is a Monday, 12-25 a Friday, 12-26 a Saturday, 12-27 a Sunday.
  struct Case {
    const char* what;
    DateTime now;
    DateTime target;
    DateTime windowStart, windowEnd;  // the window's end is never drawn
  };
  // Distance is measured to the windows of the target's own day. 10:45 is 75 minutes from both
  // 09:30 and 12:00, and the earlier window wins; 17:30 is half an hour from 18:00 and goes there.
  // Monday 00:10 goes to the morning although Sunday's 22:00 is nearer, because another day's
  // windows do not count.
  const std::vector<Case> cases = {
      {"weekday 13:00: the tie goes to 12:00", Day(21, 8, 0), Day(21, 13, 0), Day(21, 12, 0), Day(21, 14, 0)},
      {"weekday 03:00: the morning", Day(20, 23, 0), Day(21, 3, 0), Day(21, 7, 30), Day(21, 9, 30)},
      {"weekday 23:30: back to the evening", Day(21, 20, 0), Day(21, 23, 30), Day(21, 18, 0), Day(21, 22, 0)},
      {"weekday 10:45: the tie goes to 09:30", Day(22, 10, 0), Day(22, 10, 45), Day(22, 7, 30), Day(22, 9, 30)},
      {"weekday 16:00: the tie goes to 14:00", Day(23, 9, 0), Day(23, 16, 0), Day(23, 12, 0), Day(23, 14, 0)},
      {"weekday 17:30: the evening", Day(23, 9, 0), Day(23, 17, 30), Day(23, 18, 0), Day(23, 22, 0)},
      {"Friday 23:59 stays on Friday", Day(25, 23, 0), Day(25, 23, 59), Day(25, 18, 0), Day(25, 22, 0)},
      {"Saturday 08:00: the day", Day(25, 20, 0), Day(26, 8, 0), Day(26, 10, 0), Day(26, 22, 0)},
      {"Sunday 23:50: the day", Day(27, 12, 0), Day(27, 23, 50), Day(27, 10, 0), Day(27, 22, 0)},
      {"Monday 00:10 after a weekend", Day(27, 23, 0), Day(28, 0, 10), Day(28, 7, 30), Day(28, 9, 30)},
  };
  for (const Case& c : cases) {
    const float seconds = static_cast<float>((c.target - c.now).count() / DateTime::kTicksPerSecond);
    // The minute within the window is drawn at random, so one call would prove little about its
    // edges.
    for (int draw = 0; draw < 20; ++draw) {
      const int32_t got = Manager::GetAdjustedSeconds(seconds, c.now);
      // The result is a delay from now, so it is turned back into a moment before it is compared
      // with the window.
      const DateTime at = c.now + std::chrono::seconds(got);
      EXPECT_GE(at, c.windowStart) << c.what << ": " << at.ToIsoString();
      EXPECT_LT(at, c.windowEnd) << c.what << ": " << at.ToIsoString();
      EXPECT_EQ((at - c.windowStart).count() % (60 * DateTime::kTicksPerSecond), 0) << c.what << ": a whole minute";
    }
  }
}

TEST(LocalNotificationTime, AWindowBeforeNowGivesANegativeDelayRoundedToTheSecond) {
  // A few minutes before 22:00 the evening window is chosen, most of which has passed.
  const DateTime now = DateTime::FromCivil(2026, 12, 21, 21, 55, 0, 5'000'000);  // and a half second
  std::set<int32_t> seen;
  for (int draw = 0; draw < 200; ++draw) {
    // The target, one minute on, is 21:56 and a half second, still inside the 18:00 to 22:00
    // window.
    const int32_t got = Manager::GetAdjustedSeconds(60, now);
    // The earliest draw, 18:00, is -14100.5 s from now and rounds to -14100. The latest, 21:59, is
    // 239.5 s ahead and rounds to 240, below the limit of 300.
    EXPECT_GE(got, -(3 * 3600 + 55 * 60));
    EXPECT_LT(got, 5 * 60);
    // A window minute minus 21:55:00.5 ends in .5: halves go to the even second.
    EXPECT_EQ(got % 2, 0) << got;
    seen.insert(got);
  }
  // Of the 240 minutes in the window, the 235 from 18:00 to 21:54 give a negative delay, so 200
  // draws without one are practically impossible.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int32_t s) { return s < 0; }));
  // Calls in the same instant draw apart: 200 draws over 240 minutes meet many of them.
  EXPECT_GT(seen.size(), 50u);
}

TEST(LocalNotificationTime, AWildDelayStaysOnTheCalendar) {
  const DateTime now = Day(21, 12, 0);
  // Converting any of these to an integer is undefined in C++, so the delay has to be bounded
  // while it is still a float.
  for (float seconds : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 1e30f}) {
    const int32_t got = Manager::GetAdjustedSeconds(seconds, now);
    EXPECT_LE(std::abs(static_cast<double>(got)), 11.0 * 365 * 24 * 3600) << seconds;
  }
}

class LocalNotificationTexts : public test::TempDataDirTest {
 protected:
  Engine engine;
};

TEST_F(LocalNotificationTexts, MessagesComeInThePlayersLanguageWithTheirValue) {
  LocalizedText::Language = EFIGSLanguage::German;
  EXPECT_EQ(Manager::MessageText(3, "Neo Rival"), "Neo Rival hat gerade deinen Rekord geknackt!\U0001F62E");
  LocalizedText::Language = EFIGSLanguage::French;
  // Drops the texts held from the German lookup, so that the next one starts afresh in French.
  LocalizedText::Unload();
  EXPECT_EQ(Manager::MessageText(0, "1200"), "Vous pouvez faire encore mieux que 1200\u00a0!\U0001F3C6");
  EXPECT_EQ(Manager::MessageText(4, "x"), "") << "there are four";
  // Asking for message 4, which does not exist, must not be recorded as a missing translation
  // either.
  EXPECT_TRUE(LocalizedText::Untranslated().empty());
}

TEST_F(LocalNotificationTexts, RivalsAreDrawnFromAllThirtySixNames) {
  const std::set<std::string_view> names(Manager::randomNames.begin(), Manager::randomNames.end());
  EXPECT_EQ(names.size(), 36u) << "no name twice";
  // The fixed seed makes the draws repeatable; 2000 of them give each of the 36 names about 55
  // chances.
  Random::Seed(5);
  std::set<std::string> drawn;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = Manager::RandomName();
    EXPECT_TRUE(names.count(name)) << name;
    drawn.insert(name);
  }
  EXPECT_EQ(drawn.size(), 36u) << "every name comes up, the last one too";
}

TEST_F(LocalNotificationTexts, TheFirstManagerIsTheInstanceAndSchedulingOnlyLogs) {
  auto* first = GameObject::Create("Notifications")->AddComponent<Manager>();
  auto* second = GameObject::Create("Notifications")->AddComponent<Manager>();
  // The second manager, made while the first is alive, does not take its place.
  EXPECT_EQ(Manager::Instance(), first);
  LogCapture log;
  second->ScheduleLocalNotifications();
  second->CancelAllLocalNotifications();
  EXPECT_TRUE(log.Contains("none scheduled"));
  EXPECT_TRUE(log.Contains("none to cancel"));
  Destroy(first->gameObject());
  // The frame lets the destruction take effect before Instance is read again.
  engine.Frame(1.0f / 60);
  EXPECT_EQ(Manager::Instance(), nullptr) << "a manager that is gone reads as missing";
}

}  // namespace
}  // namespace korvane
