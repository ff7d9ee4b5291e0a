/*
 * Turns interleaved stereo floats into loudness, peak and onset figures. Loudness runs each
 * channel through two filters, sums the energy in 100 ms steps and averages overlapping blocks
 * behind two gates. Onsets and rises work instead on unweighted 10 ms window powers, which the
 * caller computes first with WindowPower and can reuse. No state outlives a call.
 */
#include "sound_meter.h"

#include <algorithm>
#include <cmath>

namespace korvane::SoundMeter {
namespace {

// One biquad, direct form I.
struct Biquad {
  // Normalized so that the coefficient of the current output is 1 and isn't stored; a1 and a2 are
  // subtracted.
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// BS.1770's K-weighting at 48 kHz: a high shelf for the head, then a high pass.
Biquad Shelf() { return {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585}; }
Biquad HighPass() { return {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}; }

double LoudnessOf(double meanSquareSum) { return -0.691 + 10 * std::log10(meanSquareSum); }

}  // namespace

double IntegratedLoudness(std::span<const float> stereo) {
  const size_t frames = stereo.size() / 2;
  constexpr size_t kStep = kRate / 10;  // 100 ms; a block is four steps
  std::vector<double> stepEnergy;      // the sum over both channels of the weighted squares
  // A filter remembers its last two inputs and outputs, so each channel needs its own pair.
  Biquad shelf[2] = {Shelf(), Shelf()}, pass[2] = {HighPass(), HighPass()};
  double sum = 0;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const double z = pass[c](shelf[c](stereo[2 * i + static_cast<size_t>(c)]));
      sum += z * z;
    }
    // A tail shorter than 100 ms is left out.
    if ((i + 1) % kStep == 0) {
      stepEnergy.push_back(sum);
      sum = 0;
    }
  }
  std::vector<double> blocks;  // mean square sums of the 400 ms blocks
  // Neighbouring blocks share three steps: 10 steps give 7 blocks, and fewer than 4 give none.
  for (size_t b = 0; b + 4 <= stepEnergy.size(); ++b)
    blocks.push_back((stepEnergy[b] + stepEnergy[b + 1] + stepEnergy[b + 2] + stepEnergy[b + 3]) / (4.0 * kStep));
  // Averages energies, not decibels; 0 means no block passed the gate.
  auto gatedMean = [&](double gate) {
    double total = 0;
    int n = 0;
    for (double z : blocks)
      if (z > 0 && LoudnessOf(z) > gate) {
        total += z;
        ++n;
      }
    return n ? total / n : 0.0;
  };
  const double absolute = gatedMean(-70);
  if (absolute <= 0) return -HUGE_VAL;
  // If the first pass comes to -20 LUFS, this one keeps blocks above -30.
  const double relative = gatedMean(LoudnessOf(absolute) - 10);
  return relative > 0 ? LoudnessOf(relative) : -HUGE_VAL;
}

double SamplePeakDb(std::span<const float> stereo) {
  float peak = 0;
  for (float v : stereo) peak = std::max(peak, std::fabs(v));
  return 20 * std::log10(static_cast<double>(peak));
}

int64_t SamplesOver(std::span<const float> stereo, double dbfs) {
  const double limit = std::pow(10.0, dbfs / 20);
  return std::count_if(stereo.begin(), stereo.end(), [&](float v) { return std::fabs(v) > limit; });
}

std::vector<double> WindowPower(std::span<const float> stereo) {
  std::vector<double> power(stereo.size() / 2 / kWindowFrames);
  for (size_t w = 0; w < power.size(); ++w) {
    double sum = 0;
    for (size_t i = 2 * w * kWindowFrames; i < 2 * (w + 1) * kWindowFrames; ++i) sum += double(stereo[i]) * stereo[i];
    power[w] = sum / (2.0 * kWindowFrames);
  }
  return power;
}

int64_t Onsets(const std::vector<double>& p) {
  constexpr double kFloor = 1e-6;  // -60 dBFS
  int64_t onsets = 0;
  size_t last = 0;
  for (size_t w = 5; w < p.size(); ++w) {
    // After an onset at window 20, the next can come at 25 at the earliest.
    if (onsets && w < last + 5) continue;
    const double quietest = *std::min_element(p.begin() + static_cast<std::ptrdiff_t>(w - 5), p.begin() + static_cast<std::ptrdiff_t>(w));
    // The floor matters after silence, where four times a quietest power of 0 would let any window
    // pass.
    if (p[w] > kFloor && p[w] >= 4 * quietest) {  // 6 dB in power
      ++onsets;
      last = w;
    }
  }
  return onsets;
}

double RiseAt(const std::vector<double>& p, int64_t frame) {
  // Frame 48000 falls in window 100: windows 90 to 99 give the mean before, 100 to 104 the loudest
  // after. Powers of 0.001 and 0.008 make a rise of about 9 dB.
  const auto w = static_cast<size_t>(std::max<int64_t>(0, frame / kWindowFrames));
  if (w < 10 || w + 5 > p.size()) return HUGE_VAL;  // too near an end to judge
  double before = 0;
  for (size_t i = w - 10; i < w; ++i) before += p[i];
  before /= 10;
  const double after = *std::max_element(p.begin() + static_cast<std::ptrdiff_t>(w), p.begin() + static_cast<std::ptrdiff_t>(w + 5));
  if (before <= 0) return HUGE_VAL;
  return 10 * std::log10(after / before);
}

}  // namespace korvane::SoundMeter
