#pragma once
// The synthesizer component: plays a MIDI note with a velocity 0..1 for a length in seconds,
// on the General MIDI program (patch) it is set to. The notes go to the process's one
// synthesizer stream; playing never waits and never allocates.
#include "platform/core/component.h"

namespace korvane {

class Synthesizer : public Component {
  KORVANE_COMPONENT(Synthesizer)

 public:
  int program = 12;  // General MIDI's marimba: a struck wooden bar, a sharp start and a short ring

  // False when the note was not handed over (no output, no SoundFont, or too many at once).
  // The bus (SynthStream::SetBus) sets its gain and whether it may be left out.
  bool NoteOn(int note, float velocity0to1, float lengthSeconds, int bus = 0) const;
};

}  // namespace korvane
