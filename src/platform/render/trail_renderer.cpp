/*
 * Records an object's path newest first, so birth times descend through the list and expiry only
 * has to pop from the back.
 */
#include "platform/render/trail_renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/pictures.h"

namespace korvane {

void TrailRenderer::LateUpdate() {
  // Its points are read only by the painter.
  if (!Pictures::Drawn()) return;
  // Comes before the emitting test, so a streak still shrinks away after emitting is switched off.
  Expire();
  if (!emitting) return;
  Vector3 here = transform().position();
  double now = Time::timeAsDouble();
  std::vector<Point>& list = points_.items;
  if (!list.empty() && (list.front().position - here).SqrMagnitude() < minVertexDistance * minVertexDistance) return;
  list.insert(list.begin(), Point{here, now});
}

void TrailRenderer::Expire() {
  double oldest = Time::timeAsDouble() - static_cast<double>(time);
  std::vector<Point>& list = points_.items;
  while (!list.empty() && list.back().bornAt < oldest) list.pop_back();
}

}  // namespace korvane
