#pragma once
// The audio output: one OpenAL Soft device and context for the whole process. A window run
// opens the sound card; a headless run opens the loopback device, which mixes the same
// sources into memory, frame by frame of game time, as fast as the run goes. When no device
// opens, the game says so once and plays on silently: every source and clip still keeps its
// fields, and nothing sounds.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace korvane {

class Engine;

enum class AudioOutput { Device, Loopback };

namespace Audio {

inline constexpr int kSampleRate = 48000;
// The mix runs in blocks of this many frames: small enough that an event reaches the output
// within one device buffer, large enough that the per-block work stays a small share.
inline constexpr int kBlockFrames = 256;
// The most game time one frame's mix covers (the loopback).
inline constexpr double kMaxFrameMixSeconds = 1.0;
// What the sound card is asked for (its period, in frames).
inline constexpr int kDeviceBufferFrames = 512;

// Opens the output; false (with one log line) when none can be opened. Opening again first
// closes the earlier output.
bool Open(AudioOutput output);
// Stops and frees every source and clip; they stay valid objects and are silent from then on.
void Close();
bool IsOpen();
bool IsLoopback();
// Changes each time an output opens: objects made under an earlier one leave it alone.
uint32_t Generation();

// Loopback only: mixes `frames` stereo frames (interleaved floats) into `out`, which holds at
// least 2 × frames floats, the synthesizer's stream topped up block by block. Returns the
// number of frames mixed (0 when the loopback is not open).
int RenderLoopback(std::span<float> out, int frames);
// Each frame of the engine mixes the frame's unscaled time in the loopback, and hands every
// block to `sink` (if any); with no output open the blocks are only counted (RenderedFrames),
// the clock by which sources without an output play their clips. Attach once per engine.
void Attach(Engine& engine);
using BlockSink = void (*)(std::span<const float> stereo, void* user);
void SetBlockSink(BlockSink sink, void* user);
// Loopback only: mixes the game time not yet mixed (less than a block) to the sink, so that
// the output ends where the run does.
void MixRemainder();
// Frames mixed by the loopback since it opened, or counted without an output.
int64_t RenderedFrames();

// The mastering of everything heard: the listener's gain over every source and the notes, the
// notes' gain (the synthesizer's stream) before it, and the loopback's limiter ceiling, which
// no sample passes. Kept across outputs; the loopback's mix lags by Limiter::kLookAhead frames.
struct Mastering {
  float masterDb = 0;
  float notesDb = 0;
  float ceilingDb = -1;
};
void SetMastering(const Mastering& mastering);

// The low-pass filter on everything heard (the listener's filter): a cutoff in hertz, or
// ≤ 0 for none. It holds for sources made later too.
void SetLowPassCutoff(float hertz);
float LowPassCutoff();

// Sources tell the output they exist so that the filter and Close reach them.
void RegisterSource(unsigned alSource);
void UnregisterSource(unsigned alSource);
void RegisterBuffer(unsigned alBuffer);
void UnregisterBuffer(unsigned alBuffer);

}  // namespace Audio
}  // namespace korvane
