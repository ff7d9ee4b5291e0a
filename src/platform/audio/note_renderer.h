#pragma once
// Renders written notes into samples ahead of play, with the same SoundFont as the live
// synthesizer: the game's clips (UI sounds, the music loop) are made this way at start-up.
#include <memory>
#include <span>
#include <vector>

namespace korvane {

struct WrittenNote {
  float atSeconds;
  int program;  // General MIDI 0..127; 128 is the percussion kit
  int note;     // MIDI 0..127
  float velocity;  // 0..1
  float lengthSeconds;
};

class NoteRenderer {
 public:
  NoteRenderer();
  ~NoteRenderer();
  NoteRenderer(const NoteRenderer&) = delete;
  NoteRenderer& operator=(const NoteRenderer&) = delete;

  // False without a SoundFont: Render then gives silence of the asked length.
  bool ready() const;
  // Mono samples at the output's rate, `lengthSeconds` long, the loudest at kPeak (the
  // events' volumes set how loud each plays). A loop's ringing tail is laid over its start,
  // so that it joins itself without a click.
  static constexpr float kPeak = 0.8f;
  std::vector<float> Render(std::span<const WrittenNote> notes, float lengthSeconds, bool loop);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvane
