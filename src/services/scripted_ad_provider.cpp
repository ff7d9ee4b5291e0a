/*
 * Stands in for an ad service with a timer: Play starts one tween, whose end clears the playing
 * flag and reports the outcome fixed by the mode.
 */
#include "services/scripted_ad_provider.h"

#include <memory>

#include "platform/tween/sequence.h"
#include "platform/tween/tweens.h"

namespace korvane {

std::optional<ScriptedAds> ParseScriptedAds(std::string_view text) {
  if (text == "complete") return ScriptedAds::Complete;
  if (text == "skip") return ScriptedAds::Skip;
  if (text == "unavailable") return ScriptedAds::Unavailable;
  return std::nullopt;
}

ScriptedAdProvider::~ScriptedAdProvider() {
  // The tween's callback holds `this`, so it must not outlive the provider.
  if (playing_) Tweens::Kill("ScriptedAdVideo");
}

bool ScriptedAdProvider::Play(std::function<void(VideoEnd)> onEnd) {
  // On false, onEnd is dropped and never called.
  if (!IsAvailable() || playing_) return false;
  playing_ = true;
  const VideoEnd end = mode_ == ScriptedAds::Complete ? VideoEnd::Completed : VideoEnd::Closed;
  // Shared: a tween callback must be copyable, and the action may be heavy.
  auto call = std::make_shared<std::function<void(VideoEnd)>>(std::move(onEnd));
  Tweens::Sequence()
      .AppendInterval(seconds_)
      .AppendCallback([this, call, end] {
        // Cleared before the call, so that onEnd may itself start the next video.
        playing_ = false;
        (*call)(end);
      })
      .SetUpdate(UpdateType::Normal, true)
      .SetId("ScriptedAdVideo");
  return true;
}

}  // namespace korvane
