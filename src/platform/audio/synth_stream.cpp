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
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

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
constexpr int kChannelsPerBus = 16;  // each bus's own sixteen MIDI channels, its drum channel unused
constexpr int kChannels = kBuses * kChannelsPerBus;
// Voices: yielding notes (a volley's hits) stop at kYieldingVoices, leaving the rest to the
// notes that must never be stolen: a break, a pickup or the star rings for a second or two,
// and the game-over count-up strikes a note a frame, each ringing on after its end.
constexpr int kPolyphony = kMaxPolyphony;
constexpr int kYieldingVoices = 88;
// A note that does not yield is struck with at least this many voices free (a note takes one
// or two), cutting yielding notes if need be.
constexpr int kRoom = 4;
constexpr size_t kListedCapacity = 16384;
// A note sounds its two loudest layers: every program the game plays has one or two a note (a
// stereo pair), while the few presets that layer more (strings, choir, horn) would take up to
// six voices a note, each costing what a whole marimba note does.
constexpr int kLayersPerNote = 2;
constexpr float kBaseGain = 0.6f;  // FluidSynth's gain at a SetGain of 1

struct Request {
  int16_t program;
  int8_t note;
  int8_t bus;
  int16_t velocity;  // 1..127
  int32_t frames;
};

struct BusState {
  std::atomic<float> gainDb{0};
  std::atomic<bool> yields{false}, listed{false};
  float appliedGainDb = 0;
  int nextChannel = 0;  // of the bus's own, the one struck least recently
};

struct Held {
  int channel;
  int note;
  int64_t offAt;  // in stream frames
};

// One writer (the game thread), one reader (the stream).
constexpr uint32_t kRing = 256;
// Both counters only rise and are reduced modulo 256 at use. Their difference is the number of
// requests waiting, even after they wrap past 32 bits, because 256 divides 2^32.
struct Ring {
  std::array<Request, kRing> slots{};
  std::atomic<uint32_t> head{0}, tail{0};
};

// The score as the stream plays it; the game's request waits under `lock` (taken briefly by
// both sides; the stream only tries, and looks again at its next block if it cannot).
struct ScorePlay {
  std::shared_ptr<const Score> score;
  int playlist = 0;
  size_t item = 0;  // in the playlist
  int64_t sectionStart = 0;  // stream frame
  size_t next = 0;  // the section's next note
  std::mutex lock;
  std::shared_ptr<const Score> wantedScore;
  int wantedPlaylist = -1;
  bool wantedAtBar = false;
  std::atomic<bool> wanted{false};
};

struct State {
  FluidSynth fluid;
  ScorePlay music;
  ALuint source = 0;
  std::array<ALuint, kBuffers> buffers{};
  std::array<ALuint, kBuffers> free{};
  int freeCount = 0;
  int lead = kLoopbackLead;
  std::array<float, 2 * Audio::kBlockFrames> block{};
  std::array<Held, 256> held{};
  int heldCount = 0;
  std::array<int, kChannels> channelProgram{};
  std::array<BusState, kBuses> buses{};
  std::atomic<float> gain{1};
  float appliedGain = -1;
  std::vector<int64_t> listed;
  int64_t position = 0;
  bool started = false;  // the source has played once: a stop after that is an underrun
  std::atomic<bool> underran{false};
  bool warnedUnderrun = false;
  std::atomic<bool> running{false};
  std::atomic<int> heldNow{0};
  std::atomic<int> voicesNow{0};
  NoteFigures figures;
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

// Volume (CC7) is 40·log10(value / 127) dB in FluidSynth's default modulator.
int VolumeFor(float gainDb) {
  if (gainDb <= -60) return 0;  // silent: the notes play on unheard
  return static_cast<int>(std::clamp(std::lround(127.0 * std::pow(10.0, gainDb / 40.0)), 0L, 127L));
}

int BusChannel(int bus, int index) { return bus * kChannelsPerBus + index; }

void NextOf(BusState& b) {
  b.nextChannel = (b.nextChannel + 1) % kChannelsPerBus;
  if (b.nextChannel == kDrumChannel) b.nextChannel = (b.nextChannel + 1) % kChannelsPerBus;
}

void ApplyGain(State& s, int bus) {
  BusState& b = s.buses[static_cast<size_t>(bus)];
  const float gain = b.gainDb.load(std::memory_order_relaxed);
  if (gain == b.appliedGainDb) return;
  b.appliedGainDb = gain;
  for (int i = 0; i < kChannelsPerBus; ++i) fluid_synth_cc(s.fluid.synth, BusChannel(bus, i), 7, VolumeFor(gain));
}

int TakeChannel(State& s, int bus, int program) {
  BusState& b = s.buses[static_cast<size_t>(bus)];
  const int channel = BusChannel(bus, b.nextChannel);
  NextOf(b);
  if (s.channelProgram[static_cast<size_t>(channel)] != program) {
    fluid_synth_program_change(s.fluid.synth, channel, program);
    s.channelProgram[static_cast<size_t>(channel)] = program;
  }
  return channel;
}

void Strike(State& s, int channel, int note, int velocity) {
  fluid_synth_noteon(s.fluid.synth, channel, note, velocity);
  KeepLoudestLayers(s.fluid.synth, kLayersPerNote);
}

// The last entry moves into the gap, which keeps the list packed; a walk that removes entries must
// therefore run from the end.
void LetGo(State& s, int index) {
  fluid_synth_noteoff(s.fluid.synth, s.held[index].channel, s.held[index].note);
  s.held[index] = s.held[--s.heldCount];
}

// Cuts the yielding buses' notes, the least recently struck channel first, until `kRoom`
// voices are free or nothing yielding sounds.
int MakeRoom(State& s, int voices) {
  for (int bus = 0; bus < kBuses && voices > kPolyphony - kRoom; ++bus) {
    BusState& b = s.buses[static_cast<size_t>(bus)];
    if (!b.yields.load(std::memory_order_relaxed)) continue;
    for (int i = 0; i < kChannelsPerBus && voices > kPolyphony - kRoom; ++i) {
      fluid_synth_all_sounds_off(s.fluid.synth, BusChannel(bus, b.nextChannel));
      NextOf(b);
      const int now = fluid_synth_get_active_voice_count(s.fluid.synth);
      if (now < voices) ++s.figures.cut;
      voices = now;
    }
  }
  return voices;
}

void StartWaitingNotes(State& s) {
  Ring& r = R();
  uint32_t tail = r.tail.load(std::memory_order_relaxed);
  const uint32_t head = r.head.load(std::memory_order_acquire);
  for (; tail != head; ++tail) {
    const Request q = r.slots[tail % kRing];
    const BusState& bus = s.buses[static_cast<size_t>(q.bus)];
    const bool yields = bus.yields.load(std::memory_order_relaxed);
    int voices = fluid_synth_get_active_voice_count(s.fluid.synth);
    if (yields && voices >= kYieldingVoices) {
      ++s.figures.leftOut;
      continue;
    }
    if (!yields && voices > kPolyphony - kRoom) voices = MakeRoom(s, voices);
    ++s.figures.noteOns;
    if (voices >= kPolyphony) ++s.figures.noteOnsAtCap;
    if (!yields && voices > kPolyphony - kRoom) ++s.figures.keptAtCap;
    if (bus.listed.load(std::memory_order_relaxed) && s.listed.size() < kListedCapacity) s.listed.push_back(s.position);
    if (s.heldCount == static_cast<int>(s.held.size())) LetGo(s, 0);  // the oldest gives way
    ApplyGain(s, q.bus);
    const int channel = TakeChannel(s, q.bus, q.program);
    Strike(s, channel, q.note, q.velocity);
    s.held[s.heldCount++] = {channel, q.note, s.position + q.frames};
  }
  r.tail.store(tail, std::memory_order_release);
}

const ScoreSection* Section(const ScorePlay& m) {
  if (!m.score || m.playlist < 0 || static_cast<size_t>(m.playlist) >= m.score->playlists.size()) return nullptr;
  const Playlist& list = m.score->playlists[static_cast<size_t>(m.playlist)];
  if (m.item >= list.sections.size()) return nullptr;
  const int index = list.sections[m.item];
  return index >= 0 && static_cast<size_t>(index) < m.score->sections.size() ? &m.score->sections[static_cast<size_t>(index)]
                                                                              : nullptr;
}

void StartSection(ScorePlay& m, int64_t at) {
  m.sectionStart = at;
  m.next = 0;
}

// The score's notes that start before `until`; a waiting change, at its bar line; the next
// section at the end of one.
void StepScore(State& s, int64_t until) {
  ScorePlay& m = s.music;
  if (m.wanted.load(std::memory_order_acquire)) {
    std::unique_lock hold(m.lock, std::try_to_lock);
    if (hold.owns_lock()) {
      const ScoreSection* now = Section(m);
      int64_t at = s.position;
      if (m.wantedAtBar && now && now->barFrames > 0) {
        const int64_t into = s.position - m.sectionStart;
        at = m.sectionStart + (into + now->barFrames - 1) / now->barFrames * now->barFrames;
      }
      if (at < until) {
        m.score = std::move(m.wantedScore);
        m.playlist = m.wantedPlaylist;
        m.item = 0;
        StartSection(m, std::max(at, s.position));
        m.wanted.store(false, std::memory_order_release);
      }
    }
  }
  for (const ScoreSection* section = Section(m); section;) {
    for (; m.next < section->notes.size() && m.sectionStart + section->notes[m.next].at < until; ++m.next) {
      const ScoreNote& n = section->notes[m.next];
      if (s.heldCount == static_cast<int>(s.held.size())) LetGo(s, 0);
      ApplyGain(s, m.score->bus);
      const int channel = n.program == 128 ? BusChannel(m.score->bus, kDrumChannel) : TakeChannel(s, m.score->bus, n.program);
      Strike(s, channel, n.note, n.velocity);
      s.held[s.heldCount++] = {channel, n.note, m.sectionStart + n.at + n.frames};
    }
    if (m.sectionStart + section->frames >= until || section->frames <= 0) break;
    const Playlist& list = m.score->playlists[static_cast<size_t>(m.playlist)];
    const int64_t end = m.sectionStart + section->frames;
    m.item = m.item + 1 < list.sections.size() ? m.item + 1 : static_cast<size_t>(std::max(0, list.loopFrom));
    StartSection(m, end);
    section = Section(m);
  }
}

void RenderBlock(State& s, ALuint buffer) {
  if (const float gain = s.gain.load(std::memory_order_relaxed); gain != s.appliedGain) {
    fluid_synth_set_gain(s.fluid.synth, kBaseGain * gain);
    s.appliedGain = gain;
  }
  StartWaitingNotes(s);
  for (int done = 0; done < Audio::kBlockFrames; done += kSubBlock) {
    // Ends before starts at the same moment: a note repeated at once is struck again.
    for (int i = s.heldCount - 1; i >= 0; --i)
      if (s.held[i].offAt <= s.position) LetGo(s, i);
    StepScore(s, s.position + kSubBlock);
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

// FluidSynth with the SoundFont loaded. Linear interpolation: a third of the cost per voice of
// FluidSynth's default (cubic), and no difference a player hears in the short, bright notes the
// game plays.
bool MakeSynth(State& s) {
  if (!s.fluid.Create(kPolyphony)) return false;
  fluid_synth_set_interp_method(s.fluid.synth, -1, FLUID_INTERP_LINEAR);
  return true;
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
    loaded = MakeSynth(s);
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
  if (ownThread ? SoundFontFile().empty() : !MakeSynth(s)) return false;
  alGenSources(1, &s.source);
  alGenBuffers(kBuffers, s.buffers.data());
  s.free = s.buffers;
  s.freeCount = kBuffers;
  s.lead = ownThread ? std::clamp(leadFrames / Audio::kBlockFrames + 1, kLoopbackLead, kBuffers - 1) : kLoopbackLead;
  s.channelProgram.fill(0);
  for (BusState& b : s.buses) {
    b.appliedGainDb = std::numeric_limits<float>::quiet_NaN();  // every bus sets its volume at its first note
    b.nextChannel = 0;
  }
  s.listed.clear();
  s.listed.reserve(kListedCapacity);
  s.appliedGain = -1;
  s.music.score.reset();
  s.music.playlist = -1;
  s.heldCount = 0;
  s.position = 0;
  s.figures = {};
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

// Buffers are taken back first, filled next and played last, so a source that ran dry restarts on
// fresh blocks. With a lead of 2 the first call fills two of the 24 buffers and leaves 22 free.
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

void SetBus(int bus, Bus settings) {
  if (bus < 0 || bus >= kBuses) return;
  BusState& b = S().buses[static_cast<size_t>(bus)];
  b.gainDb.store(std::clamp(settings.gainDb, -60.0f, 0.0f), std::memory_order_relaxed);
  b.yields.store(settings.yields, std::memory_order_relaxed);
  b.listed.store(settings.listed, std::memory_order_relaxed);
}

void PlayScore(std::shared_ptr<const Score> score, int playlist, bool atNextBar) {
  ScorePlay& m = S().music;
  std::lock_guard hold(m.lock);
  m.wantedScore = std::move(score);
  m.wantedPlaylist = playlist;
  m.wantedAtBar = atNextBar;
  m.wanted.store(true, std::memory_order_release);
}

void SetGain(float gain) { S().gain.store(std::clamp(gain, 0.0f, 10.0f), std::memory_order_relaxed); }

bool Play(int program, int note, float velocity, float lengthSeconds, int bus) {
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
  r.slots[head % kRing] = {static_cast<int16_t>(std::clamp(program, 0, 127)), static_cast<int8_t>(std::clamp(note, 0, 127)),
                           static_cast<int8_t>(std::clamp(bus, 0, kBuses - 1)), vel, frames};
  r.head.store(head + 1, std::memory_order_release);
  return true;
}

int HeldNotes() { return S().heldNow.load(std::memory_order_relaxed); }
int SoundingVoices() { return S().voicesNow.load(std::memory_order_relaxed); }
NoteFigures Figures() { return S().figures; }
std::span<const int64_t> ListedNoteFrames() { return S().listed; }
unsigned Source() { return S().source; }

}  // namespace korvane::SynthStream
