// The once-a-second profile save: serialize, write the file atomically, digests, preference.
// In steady play the file work runs on the save writer's thread, so two figures: the frame's
// share (the time on the calling thread: serialise and hand over) and the whole save on disk
// (the save and the flush that waits for the writer).
// Goals: the frame's share far below the 0.5 ms frame budget, the whole save below 0.5 ms
// median for a full profile, and no heap allocation in a steady save on either thread (the
// game allocates nothing per frame in steady play).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_data_dir.h"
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

// With fresh preferences, in a data directory of its own.
struct DataDir : bench::BenchDataDir {
  DataDir() : BenchDataDir("persistence_save") { Prefs::Reload(); }
  ~DataDir() { PlayerDataManager::FlushSaves(); }  // nothing may land in the directory once it is gone
};

// The whole save, until it is on disk.
void SaveToDisk() {
  PlayerDataManager::SavePlayerData();
  PlayerDataManager::FlushSaves();
}

// What the running-time tick does each second, to the end of the writer's work.
// `allocs_per_save` counts the heap allocations of the timed saves on both threads, after
// warm-up saves have sized the buffers.
void BM_SavePlayerData(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  SaveToDisk();
  SaveToDisk();
  long long allocations = 0;
  for (auto _ : state) {
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    PlayerDataManager::playerData->LastSessionTime = DateTime::Now();
    const long long before = HeapCounter::Allocations();
    SaveToDisk();
    allocations += HeapCounter::Allocations() - before;
  }
  state.counters["allocs_per_save"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SavePlayerData)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The frame's share of that save: the time SavePlayerData takes on the calling thread, with the
// writer idle as it is a second after the last save (the wait for it is not timed).
void BM_SavePlayerDataFrameShare(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  SaveToDisk();
  SaveToDisk();
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    PlayerDataManager::playerData->LastSessionTime = DateTime::Now();
    const auto start = Clock::now();
    PlayerDataManager::SavePlayerData();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    PlayerDataManager::FlushSaves();
  }
}
BENCHMARK(BM_SavePlayerDataFrameShare)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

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
  SaveToDisk();
  SaveToDisk();
  const std::filesystem::path json = AppInfo::PersistentDataPath() / "profile.json";
  std::vector<double> save, plain;
  std::string text, error;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    KorvanePlayerData& p = *PlayerDataManager::playerData;
    p.TimeSpentInGame += 1;
    p.LastSessionTime = DateTime::Now();
    auto start = Clock::now();
    SaveToDisk();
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

// The save once a minute that also refreshes the last good copy (its file and its side id
// file; its preference already holds the id), to the end of the writer's work. `frame_us` is
// the median of the calling thread's share, `allocs_per_save` counts both threads.
void BM_SavePlayerDataThatRefreshesTheLastGoodCopy(benchmark::State& state) {
  DataDir dir;
  PlayerDataManager::playerData = FullProfile();
  SaveToDisk();
  SaveToDisk();  // the first steady save, which gives the writer its job for this file
  const std::filesystem::path copy = Utilities::SavePath() / "PlayerDataLastGood.slash";
  std::vector<double> frame;
  frame.reserve(1 << 16);
  using Clock = std::chrono::steady_clock;
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    state.ResumeTiming();
    PlayerDataManager::playerData->TimeSpentInGame += 1;
    const long long before = HeapCounter::Allocations();
    const auto start = Clock::now();
    PlayerDataManager::SavePlayerData();
    const auto end = Clock::now();
    PlayerDataManager::FlushSaves();
    allocations += HeapCounter::Allocations() - before;
    frame.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  state.counters["frame_us"] = Median(frame);
  state.counters["allocs_per_save"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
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
    SaveToDisk();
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
