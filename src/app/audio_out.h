#pragma once
// The run's sound: the sound card with a window; headless, with --audio-out, the loopback
// device's mix written into a WAV file as it is made, and without it no mix at all.
#include <filesystem>
#include <string>

#include "platform/audio/wav_writer.h"

namespace korvane {

class AudioRun {
 public:
  AudioRun() = default;
  ~AudioRun();
  AudioRun(const AudioRun&) = delete;
  AudioRun& operator=(const AudioRun&) = delete;

  // Opens the output (a missing device is not an error: the game plays silently). False,
  // with the reason, when the WAV file cannot be written or is asked for a windowed run.
  // The engine's layers (AttachEngineLayers) mix each frame, or count its blocks without an output.
  bool Start(bool windowed, const std::filesystem::path& wavFile, std::string& error);
  // Ends the file at the run's last frame; false, with the reason, when it was not written whole.
  bool Finish(std::string& error);

 private:
  WavWriter wav_;
  std::filesystem::path wavFile_;
};

}  // namespace korvane
