// A profile of arbitrary values (as an edited or damaged save can hold: a negative wallet,
// counters at their limits, a last session in the future, a NaN of time played) saved into
// the data directory, then two seconds of headless play on it with the bot at the finger.
// Run under UBSan, so that no value the profile can hold overflows a counter or a cast.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_data_dir.h"
#include "fuzz_scene.h"
#include "persistence/player_data_manager.h"

namespace {

using namespace korvane;

constexpr int kFrames = 120;

std::optional<std::vector<int32_t>> Ints(FuzzedDataProvider& in) {
  if (!in.ConsumeBool()) return std::nullopt;
  std::vector<int32_t> out(in.ConsumeIntegralInRange<size_t>(0, 40));
  for (int32_t& v : out) v = in.ConsumeIntegral<int32_t>();
  return out;
}

DateTime Date(FuzzedDataProvider& in) {
  return DateTime::FromTicks(in.ConsumeIntegralInRange<int64_t>(0, DateTime::kMaxTicks));
}

KorvanePlayerData Profile(FuzzedDataProvider& in) {
  KorvanePlayerData d;
  d.IsVibrationOn = in.ConsumeBool();
  d.AudioLayerToggle.clear();
  for (EAudioLayer layer : {EAudioLayer::Sound, EAudioLayer::Music})
    if (in.ConsumeBool()) d.AudioLayerToggle[layer] = in.ConsumeBool();
  d.money = in.ConsumeIntegral<int32_t>();
  d.NumberOfGamesCounter = in.ConsumeIntegral<int32_t>();
  d.shopValues = Ints(in);
  for (size_t n = in.ConsumeIntegralInRange<size_t>(0, 4); n > 0; --n)
    d.RewardedVideosLeft[in.ConsumeRandomLengthString(8)] = in.ConsumeIntegral<int32_t>();
  d.currentSkinIndex = in.ConsumeIntegral<int32_t>();
  d.IsRated = in.ConsumeBool();
  d.life = in.ConsumeIntegral<int32_t>();
  d.DateOfInstall = Date(in);
  d.LastSessionTime = Date(in);
  d.NumberOfInterstitialAdsSeen = in.ConsumeIntegral<int32_t>();
  d.NumberOfRewardedAdsSeen = in.ConsumeIntegral<int32_t>();
  d.TimeSpentInGame = std::bit_cast<float>(in.ConsumeIntegral<uint32_t>());  // NaNs and infinities too
  d.DayOfPlayer = in.ConsumeIntegral<int32_t>();
  d.UpdateLeaderboard = in.ConsumeBool();
  d.ItemsNotified = Ints(in);
  d.HasPlayerGivenGDPRConsent = in.ConsumeBool();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneTuning* tuning = [] {
    fuzz::DataDir();
    return new SceneTuning(SceneTuning::Load(DefaultDataDir()));
  }();
  FuzzedDataProvider in(data, size);
  PlayerDataManager::playerData = Profile(in);
  PlayerDataManager::SavePlayerData();
  PlayerDataManager::playerData.reset();  // the scene loads it from the save, as a launch does
  fuzz::PlayMainScene(*tuning, kFrames, /*withBot=*/true);
  return 0;
}
