#include "platform/audio/synth_stream.h"

#include <AL/al.h>
#include <sys/resource.h>
#include <unistd.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/fluid_setup.h"
#include "platform/core/log.h"

namespace korvane::SynthStream {
namespace {

constexpr int kBuffers = 24;
// Blocks queued ahead of the mix: two in the loopback (so an event is heard within two
// blocks); with a sound card, enough for two of the device's mixes and a block more, since
// the device takes a whole period at once and the thread tops up only every 2 ms.
constexpr int kLoopbackLead = 2;
constexpr int kSubBlock = 64;  // FluidSynth's own block: note ends fall on its edges
constexpr int kDrumChannel = 9;
constexpr int kChannels = 16;
constexpr int kPolyphony = 128;

struct Request {
  int16_t program;
  int16_t note;
  int16_t velocity;  // 1..127
  int32_t frames;
};

struct Held {
  int channel;
  int note;
  int64_t offAt;  // in stream frames
};

// One writer (the game thread), one reader (the stream).
constexpr uint32_t kRing = 256;
struct Ring {
  std::array<Request, kRing> slots{};
  std::atomic<uint32_t> head{0}, tail{0};
};

struct State {
  FluidSynth fluid;
  ALuint source = 0;
  std::array<ALuint, kBuffers> buffers{};
  std::array<ALuint, kBuffers> free{};
  int freeCount = 0;
  int lead = kLoopbackLead;
  std::array<float, 2 * Audio::kBlockFrames> block{};
  std::array<Held, 256> held{};
  int heldCount = 0;
  std::array<int, kChannels> channelProgram{};
  int nextChannel = 0;
  int64_t position = 0;
  bool started = false;  // the source has played once: a stop after that is an underrun
  std::atomic<bool> underran{false};
  bool warnedUnderrun = false;
  std::atomic<bool> running{false};
  std::atomic<int> heldNow{0};
  std::atomic<int> voicesNow{0};
  std::thread thread;
  std::atomic<bool> threadRun{false};
};

State& S() {
  static State s;
  return s;
}
Ring& R() {
  static Ring r;
  return r;
}

int TakeChannel(State& s, int program) {
  int channel = s.nextChannel;
  s.nextChannel = (s.nextChannel + 1) % kChannels;
  if (s.nextChannel == kDrumChannel) s.nextChannel = (s.nextChannel + 1) % kChannels;
  if (s.channelProgram[channel] != program) {
    fluid_synth_program_change(s.fluid.synth, channel, program);
    s.channelProgram[channel] = program;
  }
  return channel;
}

void LetGo(State& s, int index) {
  fluid_synth_noteoff(s.fluid.synth, s.held[index].channel, s.held[index].note);
  s.held[index] = s.held[--s.heldCount];
}

void StartWaitingNotes(State& s) {
  Ring& r = R();
  uint32_t tail = r.tail.load(std::memory_order_relaxed);
  const uint32_t head = r.head.load(std::memory_order_acquire);
  for (; tail != head; ++tail) {
    const Request q = r.slots[tail % kRing];
    if (s.heldCount == static_cast<int>(s.held.size())) LetGo(s, 0);  // the oldest gives way
    const int channel = TakeChannel(s, q.program);
    fluid_synth_noteon(s.fluid.synth, channel, q.note, q.velocity);
    s.held[s.heldCount++] = {channel, q.note, s.position + q.frames};
  }
  r.tail.store(tail, std::memory_order_release);
}

void RenderBlock(State& s, ALuint buffer) {
  StartWaitingNotes(s);
  for (int done = 0; done < Audio::kBlockFrames; done += kSubBlock) {
    // Ends before starts at the same moment: a note repeated at once is struck again.
    for (int i = s.heldCount - 1; i >= 0; --i)
      if (s.held[i].offAt <= s.position) LetGo(s, i);
    float* out = s.block.data() + 2 * done;
    fluid_synth_write_float(s.fluid.synth, kSubBlock, out, 0, 2, out, 1, 2);
    s.position += kSubBlock;
  }
  alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, s.block.data(), static_cast<ALsizei>(sizeof(float) * s.block.size()),
               Audio::kSampleRate);
  alSourceQueueBuffers(s.source, 1, &buffer);
  s.heldNow.store(s.heldCount, std::memory_order_relaxed);
  s.voicesNow.store(fluid_synth_get_active_voice_count(s.fluid.synth), std::memory_order_relaxed);
}

// With a sound card the SoundFont loads on a thread of its own at the lowest priority, so that
// it takes nothing from the game's start even on one core; notes struck before it is loaded are
// dropped (the stream is not running yet), as without a SoundFont. The stream's own thread keeps
// the normal priority the mix needs.
void ThreadMain() {
  State& s = S();
  bool loaded = false;
  std::thread([&] {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    loaded = s.fluid.Create(kPolyphony);
  }).join();
  if (!loaded) return;
  s.running.store(true, std::memory_order_release);
  while (s.threadRun.load(std::memory_order_acquire)) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

bool Start(bool ownThread, int leadFrames) {
  Stop();
  State& s = S();
  if (ownThread ? SoundFontFile().empty() : !s.fluid.Create(kPolyphony)) return false;
  alGenSources(1, &s.source);
  alGenBuffers(kBuffers, s.buffers.data());
  s.free = s.buffers;
  s.freeCount = kBuffers;
  s.lead = ownThread ? std::clamp(leadFrames / Audio::kBlockFrames + 1, kLoopbackLead, kBuffers - 1) : kLoopbackLead;
  s.channelProgram.fill(0);
  s.nextChannel = 0;
  s.heldCount = 0;
  s.position = 0;
  s.started = false;
  s.underran.store(false);
  R().tail.store(R().head.load());
  alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
  if (ownThread) {
    s.threadRun.store(true, std::memory_order_release);
    s.thread = std::thread(ThreadMain);
  } else {
    s.running.store(true, std::memory_order_release);
  }
  return true;
}

void Stop() {
  State& s = S();
  if (!s.source) return;
  if (s.thread.joinable()) {
    s.threadRun.store(false, std::memory_order_release);
    s.thread.join();
  }
  s.running.store(false, std::memory_order_release);
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);
  alDeleteSources(1, &s.source);
  alDeleteBuffers(kBuffers, s.buffers.data());
  s.source = 0;
  s.fluid.Destroy();
  s.heldNow.store(0);
  s.voicesNow.store(0);
}

bool Running() { return S().running.load(std::memory_order_acquire); }

void Pump() {
  State& s = S();
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) alSourceUnqueueBuffers(s.source, 1, &s.free[s.freeCount++]);
  while (kBuffers - s.freeCount < s.lead) RenderBlock(s, s.free[--s.freeCount]);
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return;
  // Said by the game thread (the log is its own), once.
  if (s.started && s.thread.joinable()) s.underran.store(true, std::memory_order_relaxed);
  s.started = true;
  alSourcePlay(s.source);
}

bool Play(int program, int note, float velocity, float lengthSeconds) {
  if (!Running()) return false;
  State& s = S();
  if (!s.warnedUnderrun && s.underran.load(std::memory_order_relaxed)) {
    Log::Warning("audio: the synthesizer's stream ran dry (underrun)");
    s.warnedUnderrun = true;
  }
  if (velocity <= 0) return true;  // a note struck with no force is silent
  Ring& r = R();
  const uint32_t head = r.head.load(std::memory_order_relaxed);
  if (head - r.tail.load(std::memory_order_acquire) >= kRing) return false;
  const auto frames = static_cast<int32_t>(std::lround(std::max(0.0f, lengthSeconds) * Audio::kSampleRate));
  const auto vel = static_cast<int16_t>(std::clamp(std::lround(velocity * 127.0f), 1L, 127L));
  r.slots[head % kRing] = {static_cast<int16_t>(std::clamp(program, 0, 127)), static_cast<int16_t>(std::clamp(note, 0, 127)),
                           vel, frames};
  r.head.store(head + 1, std::memory_order_release);
  return true;
}

int HeldNotes() { return S().heldNow.load(std::memory_order_relaxed); }
int SoundingVoices() { return S().voicesNow.load(std::memory_order_relaxed); }
unsigned Source() { return S().source; }

}  // namespace korvane::SynthStream
