#pragma once
// The synthesizer's output: one FluidSynth instance for the process, streamed into one
// OpenAL source in small blocks. The game thread hands notes over through a fixed ring and
// never waits; the stream renders them when it next tops up its queue (on its own thread
// with a sound card, in the mix loop with the loopback device).
#include <cstdint>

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

// A note of a General MIDI program (0..127): number 0..127, velocity 0..1, length in
// seconds. False when the stream is not running or the ring is full (the note is dropped).
bool Play(int program, int note, float velocity, float lengthSeconds);

// Notes handed over and not yet let go, and voices sounding (release tails included).
int HeldNotes();
int SoundingVoices();

// The OpenAL source the stream plays through (0 when not started).
unsigned Source();

}  // namespace korvane::SynthStream
