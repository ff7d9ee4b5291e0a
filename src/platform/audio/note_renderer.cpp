/*
 * Renders a list of notes offline through a FluidSynth instance of its own. Render turns each note
 * into a start and an end event, sorts them by frame, and alternates between rendering up to an
 * event and applying it; then it folds stereo into mono and scales the peak. The instance is
 * reused between calls, so each rendering begins with a reset that silences what the previous one
 * left sounding.
 */
#include "platform/audio/note_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"
#include "platform/audio/fluid_setup.h"

namespace korvane {

struct NoteRenderer::Impl {
  FluidSynth fluid;
};

NoteRenderer::NoteRenderer() : impl_(std::make_unique<Impl>()) { impl_->fluid.Create(128); }
NoteRenderer::~NoteRenderer() { impl_->fluid.Destroy(); }

bool NoteRenderer::ready() const { return impl_->fluid.synth != nullptr; }

std::vector<float> NoteRenderer::Render(std::span<const WrittenNote> notes, float lengthSeconds, bool loop) {
  const auto length = static_cast<size_t>(std::lround(std::max(0.0f, lengthSeconds) * Audio::kSampleRate));
  std::vector<float> mono(length, 0.0f);
  fluid_synth_t* synth = impl_->fluid.synth;
  if (!synth || length == 0) return mono;
  fluid_synth_system_reset(synth);
  // Events in time order, each a start or an end; ends first at the same frame.
  struct Event {
    size_t frame;
    bool on;
    const WrittenNote* note;
  };
  std::vector<Event> events;
  auto frameOf = [](float seconds) { return static_cast<size_t>(std::lround(std::max(0.0f, seconds) * Audio::kSampleRate)); };
  for (const WrittenNote& n : notes) {
    events.push_back({frameOf(n.atSeconds), true, &n});
    events.push_back({frameOf(n.atSeconds + n.lengthSeconds), false, &n});
  }
  // A note ending at 1 s and the same pitch starting at 1 s both fall on frame 48000; were the
  // start sent first, the end would silence the new note.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.frame != b.frame ? a.frame < b.frame : !a.on && b.on; });
  // A loop rings on for two seconds past its end, laid over its start.
  const size_t total = loop ? length + 2 * Audio::kSampleRate : length;
  std::vector<float> left(total), right(total);
  size_t done = 0;
  auto renderTo = [&](size_t frame) {
    frame = std::min(frame, total);
    if (frame <= done) return;
    fluid_synth_write_float(synth, static_cast<int>(frame - done), left.data(), static_cast<int>(done), 1, right.data(),
                            static_cast<int>(done), 1);
    done = frame;
  };
  for (const Event& e : events) {
    renderTo(e.frame);
    // Channel 9 is General MIDI's percussion channel and keeps its kit, so no program change is
    // sent there.
    const int channel = e.note->program == 128 ? 9 : 0;
    if (e.on) {
      if (channel != 9) fluid_synth_program_change(synth, channel, std::clamp(e.note->program, 0, 127));
      fluid_synth_noteon(synth, channel, std::clamp(e.note->note, 0, 127),
                         static_cast<int>(std::clamp(std::lround(e.note->velocity * 127.0f), 1L, 127L)));
    } else {
      fluid_synth_noteoff(synth, channel, std::clamp(e.note->note, 0, 127));
    }
  }
  renderTo(total);
  // For a one-second loop, total is 144000 and frames 100, 48100 and 96100 all add into sample
  // 100. Without a loop, total equals length and the remainder changes nothing.
  for (size_t i = 0; i < total; ++i) mono[i % length] += 0.5f * (left[i] + right[i]);
  float peak = 0;
  for (float v : mono) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : mono) v *= kPeak / peak;
  return mono;
}

}  // namespace korvane
