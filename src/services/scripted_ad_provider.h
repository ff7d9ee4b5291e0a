#pragma once
// Rewarded videos for headless runs and tests, scripted by one mode: every video plays to its
// end, every video is closed early, or none is ever ready. A video lasts `seconds` of real
// time (independent of the game's time scale), so that its end comes in a later frame as a
// real one's would.
#include <optional>
#include <string_view>

#include "services/ad_provider.h"

namespace korvane {

enum class ScriptedAds { Complete, Skip, Unavailable };

// "complete", "skip" or "unavailable"; none for anything else.
std::optional<ScriptedAds> ParseScriptedAds(std::string_view text);

class ScriptedAdProvider : public AdProvider {
 public:
  explicit ScriptedAdProvider(ScriptedAds mode, float seconds = 1) : mode_(mode), seconds_(seconds) {}
  // A video still playing ends with its provider, without calling back.
  ~ScriptedAdProvider() override;
  bool IsAvailable() const override { return mode_ != ScriptedAds::Unavailable; }
  bool IsPlaying() const override { return playing_; }
  bool Play(std::function<void(VideoEnd)> onEnd) override;

 private:
  ScriptedAds mode_;
  float seconds_;
  bool playing_ = false;
};

}  // namespace korvane
