/*
 * Picks the playlist from the game state on each frame and sets the music bus's gain from the
 * Music switch and a fade that runs on unscaled time, whatever the game's time scale.
 */
#include "audio/music_score.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_layers.h"
#include "platform/core/time.h"
#include "session/main_loop.h"

namespace korvane {

void MusicScore::Start() {
  // Every scene opens with the intro, from its first bar.
  playlist_ = kMenu;
  age_ = 0;
  ApplyGain();
  if (score) SynthStream::PlayScore(score, kMenu, false);
}

void MusicScore::Update() {
  age_ += Time::unscaledDeltaTime();
  ApplyGain();
  const MainLoop* loop = MainLoop::Instance();
  int wanted = kMenu;
  if (loop && loop->GetGameState() != GameState::Menu) wanted = MainLoop::IsInvincible() ? kStar : kPlay;
  if (wanted == playlist_ || !score) return;
  playlist_ = wanted;
  SynthStream::PlayScore(score, wanted, true);
}

void MusicScore::ApplyGain() const {
  const bool audible = AudioLayerSwitch(EAudioLayer::Music).value_or(true);
  // At 1 s of 2 the fade is 0.5, about 6 dB below gainDb; near zero the -60 dB floor replaces the
  // logarithm.
  const float fade = fadeInSeconds > 0 ? std::clamp(age_ / fadeInSeconds, 0.0f, 1.0f) : 1.0f;
  // The fade is linear in amplitude, from silence.
  const float db = audible && fade > 0.001f ? gainDb + 20 * std::log10(fade) : -60.0f;
  SynthStream::SetBus(kBus, {std::max(db, -60.0f), false, false});
}

}  // namespace korvane
