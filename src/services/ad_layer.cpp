/*
 * Starts rewarded videos through one provider shared by the process and turns each video's end
 * into a count and at most one reward. ShowRewardedVideo arms the layer, and VideoEnded disarms it
 * before running the stored action.
 */
#include "services/ad_layer.h"

#include "foundation/saturating.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

std::unique_ptr<AdProvider>& CurrentProvider() {
  static std::unique_ptr<AdProvider> provider;
  return provider;
}

}  // namespace

void AdLayer::SetProvider(std::unique_ptr<AdProvider> provider) { CurrentProvider() = std::move(provider); }

AdProvider* AdLayer::Provider() { return CurrentProvider().get(); }

void AdLayer::ResetStatics() {
  videosCompleted = 0;
  videosSkipped = 0;
}

bool AdLayer::IsRewardedVideoAvailable() {
  const AdProvider* provider = Provider();
  return provider && provider->IsAvailable() && !provider->IsPlaying();
}

bool AdLayer::ShowRewardedVideo() {
  // Registered once, at the first show; the counts can't change before that.
  static const bool registered = (Engine::RegisterStaticReset(&AdLayer::ResetStatics), true);
  (void)registered;
  AdProvider* provider = Provider();
  // The video can outlive this component; the end then finds an empty reference and does nothing.
  Ref<AdLayer> self = this;
  if (!IsRewardedVideoAvailable() || !provider->Play([self](VideoEnd end) {
        if (AdLayer* layer = self.Get()) layer->VideoEnded(end);
      })) {
    Log::Error("AdLayer: no rewarded video is ready");
    return false;
  }
  // Arming after Play is in time, since the provider answers later, not inside the call.
  armed_ = true;
  return true;
}

void AdLayer::VideoEnded(VideoEnd end) {
  const bool reward = armed_ && end == VideoEnd::Completed;
  armed_ = false;  // whatever happens next, this video pays at most once
  if (end == VideoEnd::Completed) videosCompleted = SaturatingAdd(videosCompleted, 1);
  else videosSkipped = SaturatingAdd(videosSkipped, 1);
  if (reward && rewarded_) {
    std::function<void()> action = rewarded_;  // the action may set a new one
    action();
  }
}

}  // namespace korvane
