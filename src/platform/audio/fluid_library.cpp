// The FluidSynth functions the game calls, each forwarded to the library opened when the first
// of them is called: FluidSynth and the twenty-odd libraries it brings (GLib, libsndfile and its
// codecs, JACK, ...) are then mapped and linked on the thread that makes the first synthesizer
// (the SoundFont's own, at the lowest priority, when there is a sound card) instead of before
// the first frame, and not at all in a run that plays no note. Without the library every call
// returns what FluidSynth returns for a failure, so the game plays silently.
// A FluidSynth function called anywhere but listed nowhere here is an undefined reference when
// the program links: it is added here, with what it returns for a failure.
#include <fluidsynth.h>

#include "platform/core/shared_library.h"

namespace korvane {
namespace {

SharedLibrary& Fluid() {
  static SharedLibrary library(KORVANE_FLUIDSYNTH_SONAME, "audio: FluidSynth");
  return library;
}

}  // namespace
}  // namespace korvane

// Each function finds its counterpart once; `fail` is what it returns without one.
#define KORVANE_FLUID(ret, name, params, args, fail)                                                \
  ret name params {                                                                                \
    static const auto real = korvane::Fluid().Find<decltype(&name)>(#name);                        \
    return real ? real args : fail;                                                                \
  }
#define KORVANE_FLUID_VOID(name, params, args)                                                     \
  void name params {                                                                               \
    static const auto real = korvane::Fluid().Find<decltype(&name)>(#name);                        \
    if (real) real args;                                                                           \
  }

extern "C" {
KORVANE_FLUID(fluid_log_function_t, fluid_set_log_function, (int level, fluid_log_function_t fun, void* data),
              (level, fun, data), nullptr)
KORVANE_FLUID(fluid_settings_t*, new_fluid_settings, (void), (), nullptr)
KORVANE_FLUID_VOID(delete_fluid_settings, (fluid_settings_t * settings), (settings))
KORVANE_FLUID(int, fluid_settings_setint, (fluid_settings_t * settings, const char* name, int val),
              (settings, name, val), FLUID_FAILED)
KORVANE_FLUID(int, fluid_settings_setnum, (fluid_settings_t * settings, const char* name, double val),
              (settings, name, val), FLUID_FAILED)
KORVANE_FLUID(fluid_synth_t*, new_fluid_synth, (fluid_settings_t * settings), (settings), nullptr)
KORVANE_FLUID_VOID(delete_fluid_synth, (fluid_synth_t * synth), (synth))
KORVANE_FLUID(int, fluid_synth_sfload, (fluid_synth_t * synth, const char* filename, int reset_presets),
              (synth, filename, reset_presets), FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_set_interp_method, (fluid_synth_t * synth, int chan, int interp_method),
              (synth, chan, interp_method), FLUID_FAILED)
KORVANE_FLUID_VOID(fluid_synth_set_gain, (fluid_synth_t * synth, float gain), (synth, gain))
KORVANE_FLUID(int, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel), (synth, chan, key, vel),
              FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key), (synth, chan, key), FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_cc, (fluid_synth_t * synth, int chan, int ctrl, int val), (synth, chan, ctrl, val),
              FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program),
              (synth, chan, program), FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_all_sounds_off, (fluid_synth_t * synth, int chan), (synth, chan), FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_system_reset, (fluid_synth_t * synth), (synth), FLUID_FAILED)
KORVANE_FLUID(int, fluid_synth_get_active_voice_count, (fluid_synth_t * synth), (synth), 0)
KORVANE_FLUID_VOID(fluid_synth_get_voicelist, (fluid_synth_t * synth, fluid_voice_t* buf[], int bufsize, int id),
                   (synth, buf, bufsize, id))
KORVANE_FLUID(unsigned int, fluid_voice_get_id, (const fluid_voice_t* voice), (voice), 0)
KORVANE_FLUID(float, fluid_voice_gen_get, (fluid_voice_t * voice, int gen), (voice, gen), 0.0f)
KORVANE_FLUID_VOID(fluid_voice_gen_set, (fluid_voice_t * voice, int gen, float val), (voice, gen, val))
KORVANE_FLUID_VOID(fluid_voice_update_param, (fluid_voice_t * voice, int gen), (voice, gen))
KORVANE_FLUID(int, fluid_synth_write_float,
              (fluid_synth_t * synth, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),
              (synth, len, lout, loff, lincr, rout, roff, rincr), FLUID_FAILED)
}
