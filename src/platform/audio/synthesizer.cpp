/*
 * Passes each note, with the component's current program, to the shared stream and returns its
 * answer.
 */
#include "platform/audio/synthesizer.h"

#include "platform/audio/synth_stream.h"

namespace korvane {

bool Synthesizer::NoteOn(int note, float velocity0to1, float lengthSeconds, int bus) const {
  return SynthStream::Play(program, note, velocity0to1, lengthSeconds, bus);
}

}  // namespace korvane
