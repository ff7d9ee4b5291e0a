#pragma once
// Figures of a stereo mix, as the ears of a listener would judge it: the integrated loudness
// (ITU-R BS.1770: K-weighting, 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the
// relative gate 10 LU under), the sample peak, the samples near full scale, and the onsets (a
// rise of 6 dB within 50 ms) by which separate events are heard.
#include <cstdint>
#include <span>
#include <vector>

namespace korvane::SoundMeter {

inline constexpr int kRate = 48000;

// Interleaved stereo at 48 kHz. -inf (as -HUGE_VAL) for silence or less than one block.
double IntegratedLoudness(std::span<const float> stereo);
// The largest |sample|, in dBFS.
double SamplePeakDb(std::span<const float> stereo);
// Samples (either channel) whose |value| is above `dbfs`.
int64_t SamplesOver(std::span<const float> stereo, double dbfs);

// The mix's power in 10 ms windows (mean of the two channels' squares).
std::vector<double> WindowPower(std::span<const float> stereo);
inline constexpr int kWindowFrames = kRate / 100;
// Windows at which the power has risen 6 dB or more over the quietest of the 50 ms before, and
// is above -60 dBFS; at most one onset per 50 ms.
int64_t Onsets(const std::vector<double>& windowPower);
// How far the loudest 10 ms window of the 50 ms from `frame` rises over the mean power of the
// 100 ms before it, in dB.
double RiseAt(const std::vector<double>& windowPower, int64_t frame);

}  // namespace korvane::SoundMeter
