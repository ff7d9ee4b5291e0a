/*
 * Sets a placed mixer in motion and sizes its paddle. The static direction and slide settings are
 * read once, during setup, so changing them for the next line leaves mixers already moving as they
 * are.
 */
#include "level/mixer.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/box_collider.h"
#include "platform/render/draw_list.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/ui/rect_transform.h"

namespace korvane {

void Mixer::setupMixer(bool isMiddle) {
  int sign = 1;
  if (randomDirection) sign = Random::Value() < 0.5f ? -1 : 1;
  // One loop is half a turn in speed seconds; the sign of the angle gives the turning sense.
  const float angle = static_cast<float>(defaultDirection * sign) * 180.0f;

  Tweens::KillTarget(transform());
  // A linear, restarting spin: the paddle is symmetric, so each half turn looks the same.
  Tweens::LocalRotate(transform(), {0, 0, angle}, speed, RotateMode::FastBeyond360)
      .SetRelative()
      .SetEase(Ease::Linear)
      .SetLoops(kInfiniteLoops, LoopType::Incremental);

  float length = kLongLength;
  if (type == MixerType::Short) {
    length = kShortLength;
    if (currentUpAndDown) {
      // Middle and outer mixers slide in opposite phase.
      float slide = 4;
      if (isMiddle) {
        Vector3 p = transform().localPosition();
        // The shift comes before the relative slide so that both groups cover the same heights.
        // From y 10, an outer mixer goes up to 14 and back, while a middle one starts at 14 and
        // goes down to 10.
        transform().SetLocalPosition({p.x, p.y + 4, p.z});
        slide = -4;
      }
      Tweens::LocalMoveY(transform(), slide, 2)
          .SetRelative()
          .SetEase(Ease::InOutSine)
          .SetLoops(kInfiniteLoops, LoopType::Yoyo);
    }
  }

  // Without a second child the mixer still moves, but nothing is resized.
  if (transform().childCount() < 2) return;
  GameObject* paddle = transform().GetChild(1)->gameObject();
  // Picture and collider take the same length; only the picture's is converted to UI units.
  if (RectTransform* rect = paddle->GetComponent<RectTransform>()) rect->sizeDelta.y = length * kUiUnitsPerWorldUnit;
  if (BoxCollider* box = paddle->GetComponent<BoxCollider>()) {
    Vector3 size = box->size();
    box->SetSize({size.x, length, size.z});
  }
}

}  // namespace korvane
