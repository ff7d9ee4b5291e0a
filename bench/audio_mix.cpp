// The sound's cost, through the loopback device on this thread (one core): mixing, synthesis
// and the limiter with 32 and 128 voices as a share of real time, the delay from an event to
// its first sample in the output, and the heap allocations of a steady game frame with sound on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/audio_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth_stream.h"
#include "platform/audio/synthesizer.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/tween/tweens.h"
#include "session/game_events.h"

namespace korvane {
namespace {

std::shared_ptr<AudioClip> Tone(double hz) {
  std::vector<float> s(Audio::kSampleRate);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = 0.05f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / Audio::kSampleRate));
  return AudioClip::FromSamples("tone", s, Audio::kSampleRate);
}

// Mixes one second each iteration; the time it took as a percentage of that second.
double MixSecondsShare(benchmark::State& state, std::vector<float>& out) {
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Audio::RenderLoopback(out, Audio::kSampleRate);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  return 100 * seconds / static_cast<double>(state.iterations());
}

// Arguments: looping clips, held synthesizer notes (strings, which sustain). Each iteration
// mixes one second.
void BM_MixOneSecond(benchmark::State& state) {
  Engine engine;
  if (!Audio::Open(AudioOutput::Loopback)) {
    state.SkipWithError("no loopback device");
    return;
  }
  const auto clips = static_cast<int>(state.range(0));
  const auto notes = static_cast<int>(state.range(1));
  for (int i = 0; i < clips; ++i) {
    auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
    source->clip = Tone(200 + 37 * i);
    source->loop = true;
    source->Play();
  }
  Synthesizer* synth = GameObject::Create("synth")->AddComponent<Synthesizer>();
  synth->program = 48;
  for (int i = 0; i < notes; ++i) synth->NoteOn(40 + i, 0.3f, 1e6f);
  std::vector<float> out(2 * Audio::kSampleRate);
  Audio::RenderLoopback(out, Audio::kBlockFrames * 4);  // the notes start
  state.counters["share_of_real_time_pct"] = MixSecondsShare(state, out);
  state.counters["held_notes"] = SynthStream::HeldNotes();
  state.counters["synth_voices"] = SynthStream::SoundingVoices();
  Audio::Close();
}
BENCHMARK(BM_MixOneSecond)
    ->ArgNames({"clips", "notes"})
    ->Args({0, 0})
    ->Args({32, 0})
    ->Args({0, 32})
    ->Args({16, 16})
    ->Unit(benchmark::kMillisecond);

// The whole mix, the limiter included, with this many synthesizer voices sounding (held
// strings, struck until the count is reached), as a share of one core.
void BM_MixWithVoices(benchmark::State& state) {
  Engine engine;
  if (!Audio::Open(AudioOutput::Loopback)) {
    state.SkipWithError("no loopback device");
    return;
  }
  const auto voices = static_cast<int>(state.range(0));
  Synthesizer* synth = GameObject::Create("synth")->AddComponent<Synthesizer>();
  synth->program = 48;
  std::vector<float> out(2 * Audio::kSampleRate);
  for (int note = 30; note < 110 && SynthStream::SoundingVoices() < voices; ++note) {
    synth->NoteOn(note, 0.3f, 1e6f);
    Audio::RenderLoopback(out, Audio::kBlockFrames * 3);
  }
  state.counters["share_of_one_core_pct"] = MixSecondsShare(state, out);
  state.counters["synth_voices"] = SynthStream::SoundingVoices();
  Audio::Close();
}
BENCHMARK(BM_MixWithVoices)->ArgNames({"voices"})->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// Frames from the call to the first sample that sounds, for a note and for a clip, with the
// call placed anywhere within a block.
void BM_EventToFirstSample(benchmark::State& state) {
  Engine engine;
  if (!Audio::Open(AudioOutput::Loopback)) {
    state.SkipWithError("no loopback device");
    return;
  }
  const bool note = state.range(0) == 0;
  Synthesizer* synth = GameObject::Create("synth")->AddComponent<Synthesizer>();
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = Tone(440);
  std::vector<float> out(2 * Audio::kSampleRate);
  double total = 0, worst = 0;
  int offset = 0;
  for (auto _ : state) {
    Audio::RenderLoopback(out, 37 + offset);  // the call falls at a different place in a block
    offset = (offset + 53) % Audio::kBlockFrames;
    if (note) synth->NoteOn(72, 1, 0.05f);
    else source->Play();
    Audio::RenderLoopback(out, 4 * Audio::kBlockFrames);
    int first = 4 * Audio::kBlockFrames;
    for (int i = 0; i < 4 * Audio::kBlockFrames; ++i)
      if (std::fabs(out[2 * static_cast<size_t>(i)]) > 1e-3f) {
        first = i;
        break;
      }
    total += first;
    worst = std::max(worst, static_cast<double>(first));
    source->Stop();
    Audio::RenderLoopback(out, Audio::kSampleRate);  // rings out
    Audio::RenderLoopback(out, Audio::kSampleRate);
  }
  state.counters["mean_frames"] = total / static_cast<double>(state.iterations());
  state.counters["worst_frames"] = worst;
  state.counters["worst_ms"] = 1000 * worst / Audio::kSampleRate;
  Audio::Close();
}
BENCHMARK(BM_EventToFirstSample)->ArgNames({"clip"})->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

// A game frame with sound on: tweens, a looping clip, a block hit each frame (a note through
// the note manager) and the frame's mix.
void BM_SteadyFrameWithSound(benchmark::State& state) {
  Engine engine;
  Tweens::Attach(engine);
  if (!Audio::Open(AudioOutput::Loopback)) {
    state.SkipWithError("no loopback device");
    return;
  }
  Audio::Attach(engine);
  GameObject* notes = GameObject::Create("AudioManager");
  notes->AddComponent<Synthesizer>();
  notes->AddComponent<AudioManager>();
  auto* music = GameObject::Create("music")->AddComponent<AudioSource>();
  music->clip = Tone(220);
  music->loop = true;
  music->Play();
  for (int i = 0; i < 600; ++i) {
    GameEvents::OnBlockHit.Fire(1, Vector3{});
    engine.Frame(1.0f / 60);
  }
  const long long before = HeapCounter::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    GameEvents::OnBlockHit.Fire(1, Vector3{});
    engine.Frame(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(HeapCounter::Allocations() - before) / static_cast<double>(frames);
  Audio::Close();
}
BENCHMARK(BM_SteadyFrameWithSound)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
