#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/limiter.h"
#include "platform/audio/synth_stream.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace korvane::Audio {
namespace {

struct State {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  uint32_t generation = 0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALGENFILTERS genFilters = nullptr;
  LPALDELETEFILTERS deleteFilters = nullptr;
  LPALFILTERI filteri = nullptr;
  LPALFILTERF filterf = nullptr;
  ALuint filter = 0;
  float cutoff = 0;
  std::vector<ALuint> sources;
  std::vector<ALuint> buffers;
  std::vector<float> block;  // one block of the loopback's mix
  Mastering mastering;
  Limiter limiter;
  double pendingFrames = 0;  // game time not yet mixed, in frames
  int64_t rendered = 0;
  BlockSink sink = nullptr;
  void* sinkUser = nullptr;
  bool warnedNoDevice = false;
};

State& S() {
  static State s;
  return s;
}

template <typename T>
T Proc(const char* name) {
  return reinterpret_cast<T>(alGetProcAddress(name));
}

// EFX's low-pass is a shelf at a fixed 5 kHz whose gain is set, not a cutoff: the gain is
// what a second-order low-pass at `hertz` would let through at 5 kHz.
float ShelfGainFor(float hertz) {
  // At 5000 Hz the ratio is 1 and the gain 1/sqrt(2), about 0.71; at 1000 Hz the ratio is 5 and
  // the gain 1/sqrt(626), about 0.04. The cutoff must be above 0.
  const float ratio = 5000.0f / hertz;
  return std::clamp(1.0f / std::sqrt(1.0f + ratio * ratio * ratio * ratio), 0.0f, 1.0f);
}

void ApplyFilter(ALuint source) {
  State& s = S();
  if (!s.filter) return;
  alSourcei(source, AL_DIRECT_FILTER, s.cutoff > 0 ? static_cast<ALint>(s.filter) : AL_FILTER_NULL);
}

// A source takes a copy of the filter's parameters when the filter is attached, so changing the
// gain is not enough: the filter is attached again to each registered source and to the
// synthesizer's own source, which is not in the list.
void ApplyFilterEverywhere() {
  State& s = S();
  if (!s.filter) return;
  s.filterf(s.filter, AL_LOWPASS_GAIN, 1.0f);
  s.filterf(s.filter, AL_LOWPASS_GAINHF, s.cutoff > 0 ? ShelfGainFor(s.cutoff) : 1.0f);
  for (ALuint source : s.sources) ApplyFilter(source);
  if (ALuint stream = SynthStream::Source()) ApplyFilter(stream);
}

float GainOf(float db) { return std::pow(10.0f, db / 20.0f); }

void ApplyMastering() {
  State& s = S();
  s.limiter.SetCeiling(s.mastering.ceilingDb);
  if (!s.device) return;
  alListenerf(AL_GAIN, GainOf(s.mastering.masterDb));
  SynthStream::SetGain(GainOf(s.mastering.notesDb));
}

ALCdevice* OpenLoopback(State& s) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  s.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  return open && s.renderSamples ? open(nullptr) : nullptr;
}

void Pump() {
  if (SynthStream::Running()) SynthStream::Pump();
}

// The loopback mixes each frame's time in blocks; with no output at all the same blocks are
// only counted, so that sources without one keep the course they would have in the mix.
void MixFrame() {
  State& s = S();
  if (s.device && !s.loopback) return;
  // A frame mixes at most kMaxFrameMixSeconds: a longer one (a replay's frame of 1e30 s, a
  // stalled machine) mixes that slice only, rather than rendering for minutes; a frame time
  // that is not a number mixes nothing.
  const double seconds = Time::unscaledDeltaTime();
  s.pendingFrames += (seconds > 0 ? std::min(seconds, kMaxFrameMixSeconds) : 0.0) * kSampleRate;
  while (s.pendingFrames >= kBlockFrames) {
    s.pendingFrames -= kBlockFrames;
    if (!s.loopback) {
      s.rendered += kBlockFrames;
      continue;
    }
    RenderLoopback(s.block, kBlockFrames);
    if (s.sink) s.sink(s.block, s.sinkUser);
  }
}

}  // namespace

bool Open(AudioOutput output) {
  Close();
  State& s = S();
  s.loopback = output == AudioOutput::Loopback;
  s.device = s.loopback ? OpenLoopback(s) : alcOpenDevice(nullptr);
  if (!s.device) {
    if (!s.warnedNoDevice)
      Log::Warning(s.loopback ? "audio: the loopback device cannot be opened; the game plays silently"
                              : "audio: no sound device can be opened; the game plays silently");
    s.warnedNoDevice = true;
    s.loopback = false;
    return false;
  }
  std::vector<ALCint> attributes = {ALC_FREQUENCY, kSampleRate};
  if (s.loopback) {
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
  } else {
    attributes.insert(attributes.end(), {ALC_REFRESH, kSampleRate / kDeviceBufferFrames});
  }
  // The loopback has our limiter at its end; a sound card's mix is OpenAL Soft's to finish,
  // and its limiter keeps it from clipping (its ceiling is full scale, not settable).
  attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, s.loopback ? ALC_FALSE : ALC_TRUE});
  attributes.push_back(0);
  s.context = alcCreateContext(s.device, attributes.data());
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    Log::Warning("audio: the sound device refused its settings; the game plays silently");
    if (s.context) alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.loopback = false;
    return false;
  }
  ++s.generation;
  ApplyMastering();
  s.sources.reserve(256);
  s.buffers.reserve(256);
  s.block.assign(2 * kBlockFrames, 0.0f);
  s.pendingFrames = 0;
  s.rendered = 0;
  s.limiter = Limiter(s.mastering.ceilingDb);
  if (alcIsExtensionPresent(s.device, "ALC_EXT_EFX")) {
    s.genFilters = Proc<LPALGENFILTERS>("alGenFilters");
    s.deleteFilters = Proc<LPALDELETEFILTERS>("alDeleteFilters");
    s.filteri = Proc<LPALFILTERI>("alFilteri");
    s.filterf = Proc<LPALFILTERF>("alFilterf");
    s.genFilters(1, &s.filter);
    s.filteri(s.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
  }
  // The device mixes one period at a time: the stream stays two periods ahead.
  ALCint refresh = 0;
  if (!s.loopback) alcGetIntegerv(s.device, ALC_REFRESH, 1, &refresh);
  const int period = refresh > 0 ? kSampleRate / refresh : kDeviceBufferFrames;
  SynthStream::Start(!s.loopback, 2 * period);
  ApplyFilterEverywhere();
  return true;
}

void Close() {
  State& s = S();
  s.pendingFrames = 0;  // the blocks count afresh, as with a new output
  if (!s.device) return;
  SynthStream::Stop();
  for (ALuint source : s.sources) {
    alSourceStop(source);
    alDeleteSources(1, &source);
  }
  s.sources.clear();
  for (ALuint buffer : s.buffers) alDeleteBuffers(1, &buffer);
  s.buffers.clear();
  if (s.filter) s.deleteFilters(1, &s.filter);
  s.filter = 0;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.loopback = false;
  s.sink = nullptr;
  ++s.generation;
}

bool IsOpen() { return S().device != nullptr; }
bool IsLoopback() { return S().loopback; }
uint32_t Generation() { return S().generation; }

int RenderLoopback(std::span<float> out, int frames) {
  State& s = S();
  if (!s.loopback || frames <= 0) return 0;
  frames = std::min(frames, static_cast<int>(out.size() / 2));
  for (int done = 0; done < frames;) {
    const int n = std::min(kBlockFrames, frames - done);
    Pump();
    s.renderSamples(s.device, out.data() + 2 * done, n);
    s.limiter.Process(out.subspan(2 * static_cast<size_t>(done), 2 * static_cast<size_t>(n)));
    done += n;
  }
  s.rendered += frames;
  return frames;
}

void Attach(Engine& engine) { engine.AddPhaseHandler(FramePhase::EndFrame, MixFrame); }

void SetBlockSink(BlockSink sink, void* user) {
  S().sink = sink;
  S().sinkUser = user;
}

// Only whole frames are mixed; a fraction of a frame stays pending. MixFrame leaves fewer than
// 256, which fits the block.
void MixRemainder() {
  State& s = S();
  const int frames = static_cast<int>(s.pendingFrames);
  if (!s.loopback || frames <= 0) return;
  RenderLoopback(s.block, frames);
  s.pendingFrames -= frames;
  if (s.sink) s.sink(std::span<const float>(s.block).first(2 * static_cast<size_t>(frames)), s.sinkUser);
}

int64_t RenderedFrames() { return S().rendered; }

void SetMastering(const Mastering& mastering) {
  S().mastering = mastering;
  ApplyMastering();
}

void SetLowPassCutoff(float hertz) {
  S().cutoff = hertz > 0 ? hertz : 0;
  ApplyFilterEverywhere();
}

float LowPassCutoff() { return S().cutoff; }

void RegisterSource(unsigned alSource) {
  S().sources.push_back(alSource);
  ApplyFilter(alSource);
}

void UnregisterSource(unsigned alSource) { std::erase(S().sources, alSource); }
void RegisterBuffer(unsigned alBuffer) { S().buffers.push_back(alBuffer); }
void UnregisterBuffer(unsigned alBuffer) { std::erase(S().buffers, alBuffer); }

}  // namespace korvane::Audio
