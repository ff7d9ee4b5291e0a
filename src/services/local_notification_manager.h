#pragma once
// The game's reminders: their texts, their delays, the names of the rivals they tell of, and
// the rule that moves a reminder into a friendly hour of the day. Nothing is handed to a
// notification service: scheduling and cancelling only say so in the log.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/date_time.h"
#include "platform/core/component.h"

namespace korvane {

class LocalNotificationManager : public Component {
  KORVANE_COMPONENT(LocalNotificationManager)
 public:
  // "{0}" stands for the best score or a rival's name. English: the keys of the translations.
  static constexpr std::array<std::string_view, 4> dataNotifs = {
      "You can do even better than {0}!\U0001F3C6",
      "Snakes have no arms. That's why they don't wear vests.\U0001F605 Anyway.. You can do better than {0}!",
      "Every great story seems to begin with a snake. {0} just beat your high score!\U0001F40D",
      "{0} just beat your high score!\U0001F62E",
  };
  static constexpr std::array<float, 8> dataNotifFrequencies = {0.166f, 2, 3, 5, 7, 10, 18, 31};
  static constexpr std::array<std::string_view, 36> randomNames = {
      "Killer Cannon",  "Stealth Night",  "Atomic Fire",     "Terror Hunter",  "Black Whistle",    "Solid Redshift",
      "Moon Rage",      "Genesis Eon",    "Dark Demon",      "Cunning Priest", "DoctorDevil",      "Exiled Prince",
      "Monoflame",      "Furious Hulk",   "Angel Plasma",    "Captain Wizard", "Elite Venom",      "Chrome Bomb",
      "Angel Cyborg",   "Frozen Grenade", "Dynamic Reaper",  "Moon Shine",     "Neo Rival",        "Savage Hacker",
      "Grim Shadow",    "Supernatural Zypher", "Storm Limit", "Chaos Effect",  "Invisible Wolf",   "Space Chimera",
      "Owl Cry",        "Divine Voltage", "Fire&Ice",        "Hazardous Master", "Metal Hunter",   "Ocean Terror",
  };

  // The registered manager; null when there is none or it is gone.
  static LocalNotificationManager* Instance() { return instance.Get(); }

  // One of `randomNames`, drawn from the global random source.
  static std::string RandomName();
  // Text `index` of `dataNotifs` in the player's language, with `value` for its "{0}".
  static std::string MessageText(size_t index, std::string_view value);

  // Seconds from now to a moment in a friendly window of the day near `seconds` from now:
  // weekdays 07:30–09:30, 12:00–14:00 or 18:00–22:00, weekends 10:00–22:00, at a random whole
  // minute of the window whose edge is closest to the target. Negative when that window lies
  // before now on the same day.
  static int32_t GetAdjustedSeconds(float seconds);
  // The same from a given local time, for a clock that is not the system's.
  static int32_t GetAdjustedSeconds(float seconds, DateTime now);

  void ScheduleLocalNotifications();
  void CancelAllLocalNotifications();

 protected:
  void Awake() override;

 private:
  static inline Ref<LocalNotificationManager> instance;
};

}  // namespace korvane
