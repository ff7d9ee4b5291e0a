/*
 * Gathers a run's figures and turns them into JSON on disk. CollectGameFigures reads the live
 * singletons and static counters, so it must run while the scene still stands. The frame times,
 * the death list and the state hash are not its work and have to be in the struct by the time
 * MakeReport is called. MakeReport reads nothing but that struct, and WriteReport saves its
 * result.
 */
#include "app/run_report.h"

#include "app/state_hash.h"

#include "foundation/pool_base.h"
#include "level/block.h"
#include "persistence/player_data_manager.h"
#include "platform/audio/synth_stream.h"
#include "platform/camera/camera.h"
#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "services/ad_layer.h"
#include "session/best_score.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"

namespace korvane {

void CollectGameFigures(RunFigures& f) {
  // A missing singleton leaves its figure as the caller passed it in, which for a fresh RunFigures
  // is the header's default, here 0.
  if (const MainLoop* loop = MainLoop::Instance()) f.state = static_cast<int32_t>(loop->GetGameState());
  f.sceneLoads = Engine::Current().sceneLoadCount();
  f.runs = MainLoop::runsStarted;
  f.deaths = MainLoop::runsEnded;
  if (const Paddle* paddle = Paddle::Instance()) {
    f.balls = paddle->BallCount();
    // A head pointer alone is not enough: one whose pool instance is destroyed counts as no head,
    // and headY stays empty.
    if (const Ball* head = paddle->MainBall(); head && !head->PoolInstanceIsDestroyed())
      f.headY = head->transform().position().y;
  }
  if (const Camera* camera = Camera::main()) f.cameraY = camera->transform().position().y;
  if (const ScoreManager* score = ScoreManager::Instance()) f.score = score->Score();
  f.fireBallsFired = FireBalls::launched;
  f.blocksBroken = Block::blocksBroken;
  const SynthStream::NoteFigures notes = SynthStream::Figures();
  f.noteOns = notes.noteOns;
  f.noteOnsAtCap = notes.noteOnsAtCap;
  f.keptNotesAtCap = notes.keptAtCap;
  f.hitsLeftOut = notes.leftOut + notes.cut;
  const std::span<const int64_t> breaks = SynthStream::ListedNoteFrames();
  // Assigning replaces the old list and copies the frames out, since the span only views storage
  // it does not own.
  f.breakNoteFrames.assign(breaks.begin(), breaks.end());
  f.bestScore = BestScore::Read();
  if (PlayerDataManager::playerData) {
    f.money = PlayerDataManager::playerData->money;
    f.lives = PlayerDataManager::playerData->life;
  }
  f.revives = MainLoop::revives;
  f.shopBadgesShown = MainLoop::shopBadgesShown;
  f.tutorialShown = MainLoop::tutorialShown;
  f.videosCompleted = AdLayer::videosCompleted;
  f.videosSkipped = AdLayer::videosSkipped;
  // Counted up below, so it has to start from zero when a struct is filled again. Index 0 is the
  // plain skin and is skipped; a stored value of 0 or less means unlocked.
  f.skinsUnlocked = 0;
  if (const ShopManager* shop = ShopManager::Instance())
    for (size_t i = 1; i < shop->skins.size(); ++i)
      if (shop->getStoredValue(static_cast<int32_t>(i)) <= 0) ++f.skinsUnlocked;
  f.skin = MainLoop::currentSkin ? MainLoop::currentSkin->name : "plain";
  f.pools.clear();
  std::vector<PoolBase*> pools;
  for (GameObject* root : Engine::Current().RootObjects()) root->GetComponentsInChildren(pools, true);
  // A copy not resting in its pool is in use: 12 made and 5 resting give a size of 12 with 7 in
  // use.
  for (const PoolBase* pool : pools)
    f.pools.push_back({std::string(pool->TypeName()), pool->CopiesMade(), pool->CopiesMade() - pool->CopiesResting()});
}

nlohmann::json MakeReport(const RunFigures& f) {
  nlohmann::json pools = nlohmann::json::object();
  for (const PoolFigures& p : f.pools) pools[p.name] = {{"size", p.size}, {"in_use", p.inUse}};
  nlohmann::json stretches = nlohmann::json::array();
  for (const StretchFigures& s : f.tenMinuteFrames)
    stretches.push_back({{"mean_frame_ms", s.meanFrameMs}, {"max_frame_ms", s.maxFrameMs}});
  nlohmann::json deaths = nlohmann::json::array();
  for (const DeathFigures& d : f.deathCauses)
    deaths.push_back(
        {{"seconds", d.seconds}, {"run_seconds", d.runSeconds}, {"block_value", d.blockValue}, {"snake_length", d.snakeLength}, {"score", d.score}});
  // An absent height is written as null, so its key is always there; both arms of the choice are
  // json because the conditional operator needs one common type. The state hash goes out as text,
  // since many JSON readers hold numbers as doubles and would round a 64-bit value above 2^53.
  nlohmann::json report = {
      {"frames", f.frames},
      {"game_seconds", f.gameSeconds},
      {"wall_seconds", f.wallSeconds},
      {"first_frame_ms", f.firstFrameMs},
      {"state", f.state},
      {"board", f.board},
      {"run_over", f.runOver},
      {"balls", f.balls},
      {"head_y", f.headY ? nlohmann::json(*f.headY) : nlohmann::json(nullptr)},
      {"camera_y", f.cameraY ? nlohmann::json(*f.cameraY) : nlohmann::json(nullptr)},
      {"scene_loads", f.sceneLoads},
      {"runs", f.runs},
      {"deaths", f.deaths},
      {"score", f.score},
      {"fire_balls_fired", f.fireBallsFired},
      {"blocks_broken", f.blocksBroken},
      {"best_score", f.bestScore},
      {"money", f.money},
      {"revives", f.revives},
      {"shop_badges_shown", f.shopBadgesShown},
      {"tutorial_shown", f.tutorialShown},
      {"lives", f.lives},
      {"videos_completed", f.videosCompleted},
      {"videos_skipped", f.videosSkipped},
      {"skins_unlocked", f.skinsUnlocked},
      {"skin", f.skin},
      {"pools", pools},
      {"note_ons", f.noteOns},
      {"note_ons_at_cap", f.noteOnsAtCap},
      {"kept_notes_at_cap", f.keptNotesAtCap},
      {"hits_left_out", f.hitsLeftOut},
      {"break_note_frames", f.breakNoteFrames},
      {"max_frame_ms", f.maxFrameMs},
      {"mean_frame_ms", f.meanFrameMs},
      {"allocs_per_steady_frame", f.allocsPerSteadyFrame},
      {"allocs_per_scene_load", f.allocsPerSceneLoad},
      {"max_scene_load_ms", f.maxSceneLoadMs},
      {"max_scene_reload_ms", f.maxSceneReloadMs},
      {"scene_load_frames", f.sceneLoadFrames},
      {"ten_minute_frames", stretches},
      {"state_hash", StateHashText(f.stateHash)},
      {"death_causes", deaths},
      {"balls_collected", f.ballsCollected},
      {"length_per_second", f.lengthPerSecond},
  };
  using Verified = RunFigures::Verified;
  // The key is left out when no verifier answered, which keeps that apart from a refusal: Pending
  // gives the string "pending", Yes gives true and No gives false.
  if (f.verified != Verified::Unasked)
    report["verified"] = f.verified == Verified::Pending ? nlohmann::json("pending") : nlohmann::json(f.verified == Verified::Yes);
  return report;
}

bool WriteReport(const std::string& path, const nlohmann::json& report, std::string& error) {
  return WriteFileAtomically(path, report.dump(2) + "\n", &error);
}

}  // namespace korvane
