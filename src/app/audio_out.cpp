#include "app/audio_out.h"

#include <cstdio>

#include "platform/audio/audio_device.h"

namespace korvane {

AudioRun::~AudioRun() {
  std::string ignored;
  Finish(ignored);
  Audio::Close();
}

bool AudioRun::Start(bool windowed, const std::filesystem::path& wavFile, std::string& error) {
  if (windowed && !wavFile.empty()) {
    error = "--audio-out writes the mix of a headless run; add --headless";
    return false;
  }
  if (!wavFile.empty() && !wav_.Open(wavFile, Audio::kSampleRate, error)) {
    error = "--audio-out: " + error;
    return false;
  }
  wavFile_ = wavFile;
  // A headless run mixes only when the mix is written: nobody hears it otherwise. Without an
  // output the sources keep their course on the mix's clock and the random draws stay the
  // same, so the run goes as it would with the mix (the same state_hash), many times faster.
  if (windowed) Audio::Open(AudioOutput::Device);
  else if (wav_.isOpen()) Audio::Open(AudioOutput::Loopback);
  if (Audio::IsLoopback() && wav_.isOpen())
    Audio::SetBlockSink([](std::span<const float> block, void* wav) { static_cast<WavWriter*>(wav)->Write(block); }, &wav_);
  return true;
}

bool AudioRun::Finish(std::string& error) {
  if (!wav_.isOpen()) return true;
  // The remainder is mixed while the sink is still set, so that it reaches the file and counts in
  // the length printed below.
  Audio::MixRemainder();
  Audio::SetBlockSink(nullptr, nullptr);
  const double seconds = static_cast<double>(wav_.frames()) / Audio::kSampleRate;
  if (!wav_.Close(error)) return false;
  std::printf("korvane: %.1f s of sound written to %s\n", seconds, wavFile_.string().c_str());
  return true;
}

}  // namespace korvane
