#pragma once
// Where rewarded videos come from: the game's own house video in the window, a scripted
// provider headless and in tests. The ad layer is the only caller.
#include <functional>

namespace korvane {

enum class VideoEnd { Completed, Closed };

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  // A video is ready to be shown.
  virtual bool IsAvailable() const = 0;
  virtual bool IsPlaying() const = 0;
  // Starts a video; false (and `onEnd` dropped) when none is ready or one already plays.
  // Otherwise `onEnd` is called exactly once, later, on the main thread.
  virtual bool Play(std::function<void(VideoEnd)> onEnd) = 0;
};

}  // namespace korvane
