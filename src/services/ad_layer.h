#pragma once
// The ad layer: one rewarded-completion slot and "show a rewarded video". The slot is replaced
// by each request and kept after use; its action runs when a video started after it was set
// plays to its end, once, and never for a video closed early, one that failed or one that
// was never shown.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/component.h"
#include "services/ad_provider.h"

namespace korvane {

class AdLayer : public Component {
  KORVANE_COMPONENT(AdLayer)
 public:
  void SetRewardedCallback(std::function<void()> action) { rewarded_ = std::move(action); }
  // False when no video was ready: nothing is shown and nothing else happens.
  bool ShowRewardedVideo();
  static bool IsRewardedVideoAvailable();

  // Class-wide: the provider of this process (none: no video is ever available).
  static void SetProvider(std::unique_ptr<AdProvider> provider);
  static AdProvider* Provider();
  // Run figures of this process.
  static inline int32_t videosCompleted = 0;
  static inline int32_t videosSkipped = 0;
  static void ResetStatics();

 private:
  void VideoEnded(VideoEnd end);

  std::function<void()> rewarded_;
  bool armed_ = false;  // a video started after the slot was set is playing
};

}  // namespace korvane
