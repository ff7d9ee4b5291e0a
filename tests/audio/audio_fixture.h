#pragma once
// The game's audio in a test engine: the loopback output mixes each frame's time, and what
// it mixes is kept here to be listened to. Frames are 1/200 s, so that timed notes land within
// 5 ms of their time. The profile is a fresh one, in a temporary data directory.
#include <gtest/gtest.h>

#include <vector>

#include "persistence/player_data_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tweens.h"
#include "support/audio_analysis.h"
#include "support/temp_data_dir.h"

namespace korvane::test {

class GameAudioTest : public ::testing::Test {
 protected:
  static constexpr float kFrameSeconds = 1.0f / 200.0f;

  GameAudioTest() {
    Tweens::Attach(engine_);
    PlayerDataManager::playerData = KorvanePlayerData{};
  }
  void SetUp() override {
    ASSERT_TRUE(Audio::Open(AudioOutput::Loopback));
    Audio::Attach(engine_);
    Audio::SetBlockSink([](std::span<const float> block, void* self) {
      auto& heard = static_cast<GameAudioTest*>(self)->heard_;
      for (size_t i = 0; i + 1 < block.size(); i += 2) heard.push_back(0.5f * (block[i] + block[i + 1]));
    }, this);
  }
  void TearDown() override { Audio::Close(); }

  void SetLayer(EAudioLayer layer, bool on) { PlayerDataManager::playerData->AudioLayerToggle[layer] = on; }

  // Runs the engine for `seconds` and gives what was heard meanwhile.
  std::vector<float> Listen(double seconds) {
    const size_t from = heard_.size();
    for (int i = 0; i < static_cast<int>(seconds / kFrameSeconds + 0.5); ++i) engine_.Frame(kFrameSeconds);
    return std::vector<float>(heard_.begin() + static_cast<std::ptrdiff_t>(from), heard_.end());
  }
  static double Seconds(size_t samples) { return static_cast<double>(samples) / Audio::kSampleRate; }

  Engine engine_;
  TempDataDir data_;
  std::vector<float> heard_;
};

}  // namespace korvane::test
