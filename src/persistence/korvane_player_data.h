#pragma once
// The player profile: everything the game remembers between launches apart from the best
// score. Fields are in declaration order, which is their order in the save file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/audio_layer.h"
#include "persistence/date_time.h"
#include "persistence/dictionary.h"
#include "persistence/nrbf_message.h"

namespace korvane {

struct KorvanePlayerData {
  bool IsVibrationOn = true;
  Dictionary<EAudioLayer, bool> AudioLayerToggle{{EAudioLayer::Music, true}, {EAudioLayer::Sound, true}};
  int32_t money = 0;
  int32_t NumberOfGamesCounter = 0;
  std::optional<std::vector<int32_t>> shopValues;  // per skin, its remaining price level; 0 is unlocked
  Dictionary<std::string, int32_t> RewardedVideosLeft;  // keyed by the skin index in decimal
  int32_t currentSkinIndex = 0;
  bool IsRated = false;
  int32_t life = 0;
  DateTime DateOfInstall;
  DateTime LastSessionTime;
  int32_t NumberOfInterstitialAdsSeen = 0;
  int32_t NumberOfRewardedAdsSeen = 0;
  float TimeSpentInGame = 0;  // whole seconds
  int32_t DayOfPlayer = 0;
  bool UpdateLeaderboard = false;
  std::optional<std::vector<int32_t>> ItemsNotified;
  bool HasPlayerGivenGDPRConsent = false;

  bool operator==(const KorvanePlayerData&) const = default;

  // The object graph a .NET build of the game serializes for this record.
  nrbf::Message ToMessage() const;
  // The same graph, refilling `m` in place (see nrbf::Message::Clear), for the regular save.
  void WriteTo(nrbf::Message& m) const;
  // Nothing (and why) when the message's root is not a profile of this shape.
  static std::optional<KorvanePlayerData> FromMessage(const nrbf::Message& message, std::string* why = nullptr);
};

}  // namespace korvane
