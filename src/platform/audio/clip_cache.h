#pragma once
// Clips rendered from written notes, kept in the data directory between starts: rendering the
// game's clips takes a FluidSynth of its own and most of a start, and their notes rarely change.
#include <span>
#include <string>
#include <vector>

#include "platform/audio/note_renderer.h"

namespace korvane {

struct WrittenClip {
  std::string name;
  std::vector<WrittenNote> notes;
  float seconds = 1;
  bool loop = false;
};

// The samples of each clip (NoteRenderer::Render), in order: read from `clips.cache` in the
// persistent data directory when it holds exactly these clips as rendered by this build of the
// game with this SoundFont, else rendered and written there for the next start. A missing,
// damaged or stale file only costs the rendering.
std::vector<std::vector<float>> RenderClips(std::span<const WrittenClip> clips);

}  // namespace korvane
