#pragma once
// The music: a score in sections (the menu's intro, the play theme's four sections, the star's
// variation), played live by the synthesizer on its own bus, so that nothing long is rendered
// at start-up. Each scene opens with the menu's intro; a run, the star and its end change the
// playlist at the next bar line. The Music switch of the profile silences it (it plays on,
// unheard, so that switching it on again resumes in place); it fades in as the scene opens.
#include <memory>

#include "platform/audio/synth_stream.h"
#include "platform/core/component.h"

namespace korvane {

class MusicScore : public Component {
  KORVANE_COMPONENT(MusicScore)

 public:
  enum PlaylistIndex { kMenu = 0, kPlay = 1, kStar = 2 };
  static constexpr int kBus = 3;  // the synthesizer's bus the music plays on

  std::shared_ptr<const SynthStream::Score> score;
  float gainDb = 0;
  float fadeInSeconds = 2;

  // The playlist playing now (kMenu until a run starts).
  int playlist() const { return playlist_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void ApplyGain() const;
  int playlist_ = kMenu;
  float age_ = 0;
};

}  // namespace korvane
