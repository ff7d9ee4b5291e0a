#pragma once
// FluidSynth made the one way the game uses it, for the live stream and for rendering clips:
// 48 kHz, one thread, reverb on and chorus off, the General MIDI SoundFont loaded.
#include <fluidsynth.h>

#include <filesystem>

namespace korvane {

inline constexpr int kMaxPolyphony = 256;

struct FluidSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;

  // Loads the SoundFont; false (one log line for the process) when there is none. At most
  // kMaxPolyphony voices.
  bool Create(int polyphony);
  void Destroy();
};

// Keeps the `layers` loudest voices of the note struck last (least attenuation; a few of the
// SoundFont's presets layer up to six voices on a note) and silences the others before they
// sound: they are held at -144 dB and freed within three of FluidSynth's blocks of 64 frames.
// A note of `layers` voices or fewer is left as it is.
void KeepLoudestLayers(fluid_synth_t* synth, int layers);

// The SoundFont the game plays with; empty when none is installed.
std::filesystem::path SoundFontFile();

}  // namespace korvane
