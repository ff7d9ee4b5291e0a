#pragma once
// The rewarded video of the window: a full-screen break drawn by the game itself, an animated
// card of its own art with a visible countdown and a close control. It stops the game's clock
// and takes every touch while it plays; only the end of the countdown rewards, closing it
// early does not.
#include <functional>

#include "platform/core/object.h"
#include "services/ad_provider.h"

namespace korvane {

class GameObject;

class HouseVideo : public AdProvider {
 public:
  static constexpr int kSeconds = 5;

  ~HouseVideo() override;
  bool IsAvailable() const override { return true; }
  bool IsPlaying() const override { return static_cast<bool>(screen_); }
  bool Play(std::function<void(VideoEnd)> onEnd) override;
  void End(VideoEnd end);

  // Closes the video that is playing, if one is: true when there was one.
  static bool CloseIfPlaying();

 private:
  Ref<GameObject> screen_;
  std::function<void(VideoEnd)> onEnd_;
  float timeScaleBefore_ = 1;
  static inline HouseVideo* playing_ = nullptr;
};

}  // namespace korvane
