// The once-a-second profile save: serialize, write the file atomically, digests, preference.
// Goals: median below 0.5 ms for a full profile, so that the save never shows in a frame, and
// no heap allocation in a steady save (the game allocates nothing per frame in steady play).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "persistence/korvane_player_data.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/persistence_json.h"
#include "persistence/player_data_manager.h"
#include "persistence/utilities.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/heap_counter.h"
#include "platform/core/prefs.h"

namespace {

using namespace korvane;

// As large as the game makes it: 60 skins in the shop, every one acknowledged, a few skins
// still waiting for rewarded videos.
KorvanePlayerData FullProfile() {
  KorvanePlayerData p;
  p.money = 987654;
  p.NumberOfGamesCounter = 4321;
  p.shopValues = std::vector<int32_t>(60, 3);
  p.ItemsNotified = std::vector<int32_t>(60, 1);
  for (int i = 0; i < 12; ++i) p.RewardedVideosLeft[std::to_string(40 + i)] = i % 4;
  p.DateOfInstall = p.LastSessionTime = DateTime::Now();
  return p;
}

class DataDir {
 public:
  DataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    AppInfo::SetPersistentDataPath(path_);
    Prefs::Reload();
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

// What the running-time tick does each second. `allocs_per_save` counts the heap allocations
// of the timed saves, after a warm-up save has sized the buffers.
void BM_SavePlayerData(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  PlayerDataManager::SavePlayerData();
  PlayerDataManager::SavePlayerData();
  long long allocations = 0;
  for (auto _ : state) {
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    PlayerDataManager::playerData->LastSessionTime = DateTime::Now();
    const long long before = HeapCounter::Allocations();
    PlayerDataManager::SavePlayerData();
    allocations += HeapCounter::Allocations() - before;
  }
  state.counters["allocs_per_save"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SavePlayerData)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The steady save against the floor for a file written the same way: the same fields as plain
// JSON, written to a temporary file and renamed over the target. Each iteration makes one of
// each, in turn, so that both see the same load of the machine; the ratio is of the medians.
void BM_SaveAgainstPlainJson(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  PlayerDataManager::SavePlayerData();
  PlayerDataManager::SavePlayerData();
  const std::filesystem::path json = AppInfo::PersistentDataPath() / "profile.json";
  std::vector<double> save, plain;
  std::string text, error;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    KorvanePlayerData& p = *PlayerDataManager::playerData;
    p.TimeSpentInGame += 1;
    p.LastSessionTime = DateTime::Now();
    auto start = Clock::now();
    PlayerDataManager::SavePlayerData();
    save.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    start = Clock::now();
    text = ProfileToJson(p).dump();
    if (!WriteFileAtomically(json, text, &error)) state.SkipWithError(error.c_str());
    plain.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  state.counters["save_us"] = Median(save);
  state.counters["plain_json_us"] = Median(plain);
  state.counters["save_vs_json_ratio"] = Median(save) / Median(plain);
  state.counters["save_bytes"] = static_cast<double>(std::filesystem::file_size(Utilities::SavePath() / "PlayerData.slash"));
  state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveAgainstPlainJson)->Unit(benchmark::kMicrosecond);

// The save once a minute that also refreshes the last good copy: its file, its side id file and
// its preference.
void BM_SavePlayerDataThatRefreshesTheLastGoodCopy(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  PlayerDataManager::SavePlayerData();
  const std::filesystem::path copy = Utilities::SavePath() / "PlayerDataLastGood.slash";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    state.ResumeTiming();
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    PlayerDataManager::SavePlayerData();
  }
}
BENCHMARK(BM_SavePlayerDataThatRefreshesTheLastGoodCopy)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The save file with 50 MB of junk appended behind its message: the load moves it aside, and
// the saves after it write the message alone.
void BM_SavePlayerDataAfterJunkWasAppended(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  PlayerDataManager::SavePlayerData();
  {
    std::ofstream out(Utilities::SavePath() / "PlayerData.slash", std::ios::binary | std::ios::app);
    out << std::string(50u << 20, 'j');
  }
  Prefs::Reload();
  PlayerDataManager::isLoaded = false;
  PlayerDataManager::LoadPlayerData();
  for (auto _ : state) {
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    PlayerDataManager::SavePlayerData();
  }
}
BENCHMARK(BM_SavePlayerDataAfterJunkWasAppended)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The part of a save that is pure computation.
void BM_SerializeProfile(benchmark::State& state) {
  KorvanePlayerData p = FullProfile();
  for (auto _ : state) benchmark::DoNotOptimize(nrbf::WriteMessage(p.ToMessage()));
}
BENCHMARK(BM_SerializeProfile)->Unit(benchmark::kMicrosecond);

void BM_ReadProfile(benchmark::State& state) {
  std::string bytes = nrbf::WriteMessage(FullProfile().ToMessage());
  for (auto _ : state) benchmark::DoNotOptimize(KorvanePlayerData::FromMessage(*nrbf::ReadMessage(bytes)));
}
BENCHMARK(BM_ReadProfile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
