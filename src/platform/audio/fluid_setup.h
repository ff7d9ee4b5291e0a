#pragma once
// FluidSynth made the one way the game uses it, for the live stream and for rendering clips:
// 48 kHz, one thread, reverb on and chorus off, the General MIDI SoundFont loaded.
#include <fluidsynth.h>

#include <filesystem>

namespace korvane {

struct FluidSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;

  // Loads the SoundFont; false (one log line for the process) when there is none.
  bool Create(int polyphony);
  void Destroy();
};

// The SoundFont the game plays with; empty when none is installed.
std::filesystem::path SoundFontFile();

}  // namespace korvane
