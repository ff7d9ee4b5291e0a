#include "platform/audio/fluid_setup.h"

#include <system_error>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

bool warnedNoFont = false;

// FluidSynth's own notices would go to stderr; its errors come into our log. Its warnings
// (a voice stolen when all are busy, a missing drum kit replaced) are left out: they come by
// the dozen in a busy second and change nothing the player hears.
void ForwardLog(int level, const char* message, void*) {
  Log::Warning(std::string("audio: FluidSynth: ") + message + (level == FLUID_PANIC ? " (fatal)" : ""));
}

}  // namespace

std::filesystem::path SoundFontFile() {
  std::error_code ec;
  for (const char* candidate : {KORVANE_SOUNDFONT_FILE, "/usr/share/sounds/sf2/default-GM.sf2"})
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  return {};
}

bool FluidSynth::Create(int polyphony) {
  static const bool logsForwarded = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR}) fluid_set_log_function(level, ForwardLog, nullptr);
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)logsForwarded;
  const std::filesystem::path font = SoundFontFile();
  if (font.empty()) {
    if (!warnedNoFont)
      Log::Warning(std::string("audio: no SoundFont at ") + KORVANE_SOUNDFONT_FILE +
                   " (install timgm6mb-soundfont); notes play silently");
    warnedNoFont = true;
    return false;
  }
  settings = new_fluid_settings();
  if (!settings) return false;  // FluidSynth itself cannot be opened: its warning is logged
  fluid_settings_setnum(settings, "synth.sample-rate", Audio::kSampleRate);
  fluid_settings_setint(settings, "synth.polyphony", polyphony);
  fluid_settings_setint(settings, "synth.midi-channels", 64);  // the live stream's four buses
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_settings_setnum(settings, "synth.gain", 0.6);
  synth = new_fluid_synth(settings);
  if (!synth || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
    Log::Warning("audio: the SoundFont " + font.string() + " cannot be loaded; notes play silently");
    Destroy();
    return false;
  }
  return true;
}

void FluidSynth::Destroy() {
  if (synth) delete_fluid_synth(synth);
  if (settings) delete_fluid_settings(settings);
  synth = nullptr;
  settings = nullptr;
}

}  // namespace korvane
