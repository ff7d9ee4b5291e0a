#pragma once
// The synthesizer's output: one FluidSynth instance for the process, streamed into one
// OpenAL source in small blocks. The game thread hands notes over through a fixed ring and
// never waits; the stream renders them when it next tops up its queue (on its own thread
// with a sound card, in the mix loop with the loopback device).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace korvane::SynthStream {

// Made by Audio::Open once the context exists; false (one log line) without a SoundFont.
// With its own thread (a sound card) the stream keeps `leadFrames` queued ahead of the mix,
// and the thread loads the SoundFont first: the stream runs from then on.
bool Start(bool ownThread, int leadFrames = 0);
void Stop();
bool Running();
// Tops up the stream's queue: the waiting notes start, ended notes are let go. Called by the
// loopback's mix loop (or the stream's own thread).
void Pump();

// Notes play on buses: each a group of MIDI channels at one gain, so that one kind of note can
// sit under another without its velocity (its timbre) changing. A bus that yields gives its
// voices up for the others: its notes are left out when the voices run short, and its oldest
// are cut to make room for a note of a bus that does not yield, which is never stolen.
inline constexpr int kBuses = 4;
struct Bus {
  float gainDb = 0;
  bool yields = false;
  bool listed = false;  // where its notes start is kept for the run's figures
};
// Holds from the next note on; the bus's sounding notes follow at once.
void SetBus(int bus, Bus settings);
// The gain of all the notes, linear (1: FluidSynth's own level); held across starts.
void SetGain(float gain);

// A note of a General MIDI program (0..127): number 0..127, velocity 0..1, length in
// seconds, on a bus. False when the stream is not running or the ring is full (the note is
// dropped).
bool Play(int program, int note, float velocity, float lengthSeconds, int bus = 0);

// Notes handed over and not yet let go, and voices sounding (release tails included).
int HeldNotes();
int SoundingVoices();

// Music played live by the stream, note by note at its exact frame (no clip is rendered ahead):
// sections of notes, and playlists that run through sections and loop back to one of them.
struct ScoreNote {
  int64_t at;      // frames from the section's start
  int32_t frames;  // length
  int16_t program;  // 0..127, 128 the percussion kit
  int8_t note;
  int8_t velocity;  // 1..127
};
struct ScoreSection {
  std::vector<ScoreNote> notes;  // by start
  int64_t frames = 0;
  int64_t barFrames = 0;  // where a playlist may change
};
struct Playlist {
  std::vector<int> sections;
  int loopFrom = 0;  // after its last section the playlist goes on from this one
};
struct Score {
  std::vector<ScoreSection> sections;
  std::vector<Playlist> playlists;
  int bus = 0;
};
// Plays a playlist of the score from the top of its first section: at once, or at the next
// bar line of the section sounding (so that a change falls on the beat). Never waits.
void PlayScore(std::shared_ptr<const Score> score, int playlist, bool atNextBar);

// What the stream did with its notes since it started, for the run's report.
struct NoteFigures {
  int64_t noteOns = 0;        // notes struck
  int64_t noteOnsAtCap = 0;   // of them, struck with every voice sounding (FluidSynth steals one)
  int64_t keptAtCap = 0;      // notes of buses that do not yield struck at the cap
  int64_t leftOut = 0;        // notes of yielding buses left out for want of voices
  int64_t cut = 0;            // sounding notes of yielding buses cut to make room
};
NoteFigures Figures();
// The stream frames at which the notes of listed buses started (the first 16384).
std::span<const int64_t> ListedNoteFrames();

// The OpenAL source the stream plays through (0 when not started).
unsigned Source();

}  // namespace korvane::SynthStream
