#include "platform/render/trail_renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace korvane {

void TrailRenderer::LateUpdate() {
  Expire();
  if (!emitting) return;
  Vector3 here = transform().position();
  double now = Time::timeAsDouble();
  if (!points_.empty() && (points_.front().position - here).SqrMagnitude() < minVertexDistance * minVertexDistance)
    return;
  if (points_.capacity() == 0) points_.reserve(64);
  points_.insert(points_.begin(), Point{here, now});
}

void TrailRenderer::Expire() {
  double oldest = Time::timeAsDouble() - static_cast<double>(time);
  while (!points_.empty() && points_.back().bornAt < oldest) points_.pop_back();
}

}  // namespace korvane
