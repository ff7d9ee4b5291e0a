#pragma once
// Listening to rendered audio: loudness, pitch (zero crossings and single DFT bins), onsets;
// and the pure tones the tests play.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"

namespace korvane::test {

// A sine clip at the output's rate, named after its frequency.
inline std::shared_ptr<AudioClip> ToneClip(double hz, double seconds, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * Audio::kSampleRate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / Audio::kSampleRate));
  return AudioClip::FromSamples(std::to_string(static_cast<int>(hz)) + "Hz", s, Audio::kSampleRate);
}

// The left and right channels averaged.
inline std::vector<float> Mono(std::span<const float> stereo) {
  std::vector<float> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
  return mono;
}

inline double Rms(std::span<const float> s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

inline double Decibels(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

// The frequency of a clean tone, from the number of upward zero crossings.
inline double ZeroCrossingHz(std::span<const float> s, int rate) {
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

// The magnitude of one frequency in the samples (Goertzel, Hann window).
inline double Magnitude(std::span<const float> s, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  const double c = 2 * std::cos(w);
  double a = 0, b = 0;
  const double n = static_cast<double>(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    const double next = s[i] * hann + c * a - b;
    b = a;
    a = next;
  }
  return std::sqrt(std::max(0.0, a * a + b * b - c * a * b)) / n;
}

inline double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The MIDI note in [lo, hi] whose fundamental is strongest.
inline int StrongestNote(std::span<const float> s, int rate, int lo = 24, int hi = 108) {
  int best = lo;
  double bestMagnitude = -1;
  for (int note = lo; note <= hi; ++note) {
    const double m = Magnitude(s, MidiHz(note), rate);
    if (m > bestMagnitude) {
      bestMagnitude = m;
      best = note;
    }
  }
  return best;
}

// Loudness in windows of `windowFrames`.
inline std::vector<double> Envelope(std::span<const float> s, size_t windowFrames) {
  std::vector<double> env;
  for (size_t at = 0; at + windowFrames <= s.size(); at += windowFrames) env.push_back(Rms(s.subspan(at, windowFrames)));
  return env;
}

// Where the sound starts again: windows whose loudness jumps above `jump` times the window
// before and above `floor`. Returned as sample indices of the windows' starts.
inline std::vector<size_t> Onsets(std::span<const float> s, size_t windowFrames, double jump = 1.8, double floor = 1e-3) {
  std::vector<size_t> at;
  const std::vector<double> env = Envelope(s, windowFrames);
  for (size_t i = 1; i < env.size(); ++i)
    if (env[i] > floor && env[i] > jump * env[i - 1] && (at.empty() || i * windowFrames - at.back() > 4 * windowFrames))
      at.push_back(i * windowFrames);
  if (!env.empty() && env[0] > floor) at.insert(at.begin(), 0);
  return at;
}

// The first sample louder than `threshold`, or the size when none is.
inline size_t FirstSound(std::span<const float> s, float threshold = 1e-4f) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > threshold) return i;
  return s.size();
}

}  // namespace korvane::test
