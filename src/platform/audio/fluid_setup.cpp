#include "platform/audio/fluid_setup.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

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
  fluid_settings_setnum(settings, "synth.sample-rate", Audio::kSampleRate);
  fluid_settings_setint(settings, "synth.polyphony", std::clamp(polyphony, 1, kMaxPolyphony));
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

void KeepLoudestLayers(fluid_synth_t* synth, int layers) {
  std::array<fluid_voice_t*, kMaxPolyphony + 1> voices{};  // null after the last
  fluid_synth_get_voicelist(synth, voices.data(), static_cast<int>(voices.size()), -1);
  // Every voice of one note-on shares its id, and ids grow with each note-on.
  unsigned int newest = 0;
  for (size_t i = 0; i < voices.size() && voices[i]; ++i) newest = std::max(newest, fluid_voice_get_id(voices[i]));
  struct Layer {
    float attenuation;
    size_t order;  // in the voice list: breaks ties, so a seed drops the same voices every time
    fluid_voice_t* voice;
  };
  std::array<Layer, kMaxPolyphony> note{};
  size_t count = 0;
  for (size_t i = 0; i < voices.size() && voices[i]; ++i)
    if (fluid_voice_get_id(voices[i]) == newest)
      note[count++] = {fluid_voice_gen_get(voices[i], GEN_ATTENUATION), i, voices[i]};
  const auto keep = static_cast<size_t>(std::max(layers, 0));
  if (count <= keep) return;
  std::sort(note.begin(), note.begin() + static_cast<std::ptrdiff_t>(count), [](const Layer& a, const Layer& b) {
    return a.attenuation != b.attenuation ? a.attenuation < b.attenuation : a.order < b.order;
  });
  // Silent at once; an envelope that ends as it starts, so FluidSynth frees the voice as soon as
  // the envelope falls under its noise floor.
  constexpr std::array<std::pair<int, float>, 6> kSilent{{{GEN_ATTENUATION, 1440},
                                                          {GEN_VOLENVDELAY, -12000},
                                                          {GEN_VOLENVATTACK, -12000},
                                                          {GEN_VOLENVHOLD, -12000},
                                                          {GEN_VOLENVDECAY, -12000},
                                                          {GEN_VOLENVSUSTAIN, 1440}}};
  for (size_t i = keep; i < count; ++i)
    for (const auto& [gen, value] : kSilent) {
      fluid_voice_gen_set(note[i].voice, gen, value);
      fluid_voice_update_param(note[i].voice, gen);
    }
  // A voice's changes wait in FluidSynth's queue until a call on the synthesizer hands them to its
  // mixer; without one, a write of several blocks would sound the dropped voices in full.
  fluid_synth_get_active_voice_count(synth);
}

void FluidSynth::Destroy() {
  if (synth) delete_fluid_synth(synth);
  if (settings) delete_fluid_settings(settings);
  synth = nullptr;
  settings = nullptr;
}

}  // namespace korvane
