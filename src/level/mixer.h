#pragma once
// A spinning paddle of a mixer line: one long mixer in the middle column, or short ones in
// every other column that may also slide up and down. It blocks balls by its collider alone.
#include <cstdint>

#include "level/spawn_item.h"
#include "platform/core/math.h"

namespace korvane {

enum class MixerType : int32_t { Long = 0, Short = 1 };

class Mixer : public SpawnItem {
  KORVANE_COMPONENT(Mixer)
 public:
  float speed = 2;  // seconds per half turn
  MixerType type = MixerType::Long;
  bool randomDirection = true;  // the mixer picks its own turning sense

  // Written by the generator for each line, shared by the mixers of that line.
  static inline int32_t defaultDirection = 1;
  static inline bool currentUpAndDown = false;
  static inline Vector3 defaultPositionInLevel{0, 3.5f, 0};

  static constexpr float kShortLength = 2.7f;
  static constexpr float kLongLength = 8.1f;

  // Starts the spin (and the slide of short mixers) and sizes the paddle, the second child;
  // the motion of an earlier placement is stopped first.
  void setupMixer(bool isMiddle);

};

}  // namespace korvane
