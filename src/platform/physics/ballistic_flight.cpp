#include "platform/physics/ballistic_flight.h"

#include <algorithm>
#include <cmath>

namespace korvane::detail {
namespace {

// Rows are at least this tall; a taller field gets taller rows so that the grid keeps its size.
constexpr float kMinRowHeight = 2.0f;
constexpr int kMaxRows = 256;

b2AABB Union(const b2AABB& a, const b2AABB& b) {
  b2AABB u;
  u.Combine(a, b);
  return u;
}

b2AABB CircleBox(b2Vec2 centre, float radius) {
  b2AABB box;
  box.lowerBound = centre - b2Vec2(radius, radius);
  box.upperBound = centre + b2Vec2(radius, radius);
  return box;
}

b2Transform TransformAt(b2Vec2 centre, float angle, b2Vec2 localCenter) {
  b2Transform xf;
  xf.q.Set(angle);
  xf.p = centre - b2Mul(xf.q, localCenter);
  return xf;
}

// The same for a body that had turn `known` at angle `knownAngle`: most shots do not turn in a
// step, and then the sine and cosine are not worked out again.
b2Transform TransformAt(b2Vec2 centre, float angle, b2Vec2 localCenter, const b2Rot& known, float knownAngle) {
  if (angle != knownAngle) return TransformAt(centre, angle, localCenter);
  b2Transform xf;
  xf.q = known;
  xf.p = centre - b2Mul(xf.q, localCenter);
  return xf;
}

float Radius(const b2Shape& s) { return s.m_radius; }

// The one-point manifolds of a circle against a circle or a box, as Box2D's contacts make them
// with the shape met as A and the flying circle as B. False for any other kind of shape.
bool Collide(b2Manifold& m, const b2Shape& shape, const b2Transform& xfA, const b2CircleShape& circle,
             const b2Transform& xfB) {
  switch (shape.GetType()) {
    case b2Shape::e_polygon:
      b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(&shape), xfA, &circle, xfB);
      return true;
    case b2Shape::e_circle:
      b2CollideCircles(&m, static_cast<const b2CircleShape*>(&shape), xfA, &circle, xfB);
      return true;
    default: m.pointCount = 0; return false;
  }
}

// Box2D's position-solver view of a one-point manifold at new poses: the normal (A to B), the
// point and the separation.
void PositionPoint(const b2Manifold& m, const b2Transform& xfA, const b2Transform& xfB, float radiusA, float radiusB,
                   b2Vec2& normal, b2Vec2& point, float& separation) {
  if (m.type == b2Manifold::e_circles) {
    b2Vec2 pointA = b2Mul(xfA, m.localPoint);
    b2Vec2 pointB = b2Mul(xfB, m.points[0].localPoint);
    normal = pointB - pointA;
    normal.Normalize();
    point = 0.5f * (pointA + pointB);
    separation = b2Dot(pointB - pointA, normal) - radiusA - radiusB;
    return;
  }
  normal = b2Mul(xfA.q, m.localNormal);
  b2Vec2 planePoint = b2Mul(xfA, m.localPoint);
  b2Vec2 clipPoint = b2Mul(xfB, m.points[0].localPoint);
  separation = b2Dot(clipPoint - planePoint, normal) - radiusA - radiusB;
  point = clipPoint;
}

}  // namespace

BallisticFlight::BallisticFlight(FlightHost& host) : host_(host) {
  // Room for the heaviest load, so that play does not grow the lists.
  shapes_.reserve(256);
  bodies_.reserve(2048);
  contacts_.reserve(16);
  sweepCandidates_.reserve(16);
  rowStart_.reserve(kMaxRows + 1);
  fill_.reserve(kMaxRows + 1);
  rowItems_.reserve(1024);
}

void BallisticFlight::Clear() {
  shapes_.clear();
  bodies_.clear();
}

void BallisticFlight::Step(float dt, b2Vec2 gravity, int velocityIterations, int positionIterations) {
  if (bodies_.empty()) return;
  Prepare(dt);
  for (b2Body* body : bodies_) Advance(*body, dt, gravity, velocityIterations, positionIterations);
}

void BallisticFlight::Prepare(float dt) {
  float bottom = 0, top = 0;
  for (size_t i = 0; i < shapes_.size(); ++i) {
    Shape& s = shapes_[i];
    const b2Body& b = *s.fixture->GetBody();
    s.start = b.GetTransform();
    s.centre0 = s.centre1 = b.GetWorldCenter();
    s.angle0 = s.angle1 = b.GetAngle();
    s.velocity = b.GetLinearVelocity();
    s.angularVelocity = b.GetAngularVelocity();
    s.end = s.start;
    // A kinematic body moves through the step at its velocity; the position solve of Box2D's
    // island sees it where the step ends.
    if (b.GetType() == b2_kinematicBody && (s.velocity.LengthSquared() > 0 || s.angularVelocity != 0)) {
      s.centre1 = s.centre0 + dt * s.velocity;
      s.angle1 = s.angle0 + dt * s.angularVelocity;
      s.end = TransformAt(s.centre1, s.angle1, b.GetLocalCenter());
    }
    s.fixture->GetShape()->ComputeAABB(&s.box, s.start, 0);
    if (s.end.p.x != s.start.p.x || s.end.p.y != s.start.p.y || s.end.q.s != s.start.q.s || s.end.q.c != s.start.q.c) {
      b2AABB e;
      s.fixture->GetShape()->ComputeAABB(&e, s.end, 0);
      s.box = Union(s.box, e);
    }
    s.visited = 0;
    bottom = i == 0 ? s.box.lowerBound.y : std::min(bottom, s.box.lowerBound.y);
    top = i == 0 ? s.box.upperBound.y : std::max(top, s.box.upperBound.y);
  }
  visitStamp_ = 0;
  bottom_ = bottom;
  // A field too tall to divide (a shape placed absurdly far away) is one row.
  const float span = top - bottom;
  rowHeight_ = std::isfinite(span) ? std::max(kMinRowHeight, span / static_cast<float>(kMaxRows)) : span;
  rows_ = shapes_.empty() ? 0 : std::isfinite(span) ? std::min(kMaxRows, static_cast<int>(span / rowHeight_) + 1) : 1;
  rowStart_.assign(static_cast<size_t>(rows_) + 1, 0);
  for (const Shape& s : shapes_)
    for (int r = RowOf(s.box.lowerBound.y), last = RowOf(s.box.upperBound.y); r <= last; ++r) ++rowStart_[r + 1];
  for (int r = 0; r < rows_; ++r) rowStart_[r + 1] += rowStart_[r];
  rowItems_.resize(rows_ > 0 ? rowStart_[rows_] : 0);
  // Filled from each row's end backwards, so that a row lists its shapes in the order given.
  fill_.assign(rowStart_.begin() + 1, rowStart_.end());
  for (size_t i = shapes_.size(); i-- > 0;) {
    const Shape& s = shapes_[i];
    for (int r = RowOf(s.box.lowerBound.y), last = RowOf(s.box.upperBound.y); r <= last; ++r)
      rowItems_[--fill_[r]] = static_cast<uint32_t>(i);
  }
}

int BallisticFlight::RowOf(float y) const {
  // In floats first: a row number out of int's range, or none at all, is clamped, not cast.
  const float r = std::floor((y - bottom_) / rowHeight_);
  if (!(r > 0)) return 0;
  return r >= static_cast<float>(rows_ - 1) ? rows_ - 1 : static_cast<int>(r);
}

template <typename Visit>
void BallisticFlight::ForShapesIn(const b2AABB& box, Visit visit) {
  if (rows_ == 0 || box.upperBound.y < bottom_ || box.lowerBound.y > bottom_ + rowHeight_ * static_cast<float>(rows_)) return;
  if (++visitStamp_ == 0) {
    for (Shape& s : shapes_) s.visited = 0;
    visitStamp_ = 1;
  }
  const int first = RowOf(box.lowerBound.y), last = RowOf(box.upperBound.y);
  for (int r = first; r <= last; ++r) {
    for (uint32_t k = rowStart_[r]; k < rowStart_[r + 1]; ++k) {
      const uint32_t i = rowItems_[k];
      Shape& s = shapes_[i];
      if (s.visited == visitStamp_) continue;
      s.visited = visitStamp_;
      if (b2TestOverlap(box, s.box)) visit(i);
    }
  }
}

void BallisticFlight::Advance(b2Body& body, float dt, b2Vec2 gravity, int velocityIterations, int positionIterations) {
  b2Fixture* fixture = body.GetFixtureList();
  const auto& circle = *static_cast<const b2CircleShape*>(fixture->GetShape());
  const float mass = body.GetMass();
  const float invMass = mass > 0 ? 1.0f / mass : 0.0f;
  const b2Vec2 localCenter = body.GetLocalCenter();
  const float inertia = body.GetInertia() - mass * b2Dot(localCenter, localCenter);
  const float invI = inertia > 0 && !body.IsFixedRotation() ? 1.0f / inertia : 0.0f;

  b2Vec2 c = body.GetWorldCenter();
  float a = body.GetAngle();
  b2Vec2 v = body.GetLinearVelocity();
  float w = body.GetAngularVelocity();
  const b2Transform xf = body.GetTransform();
  const b2Vec2 c0 = c;
  const float a0 = a;

  // Velocities first, as the island solve integrates them before it solves the contacts.
  v += dt * invMass * (body.GetGravityScale() * mass * gravity);
  v *= 1.0f / (1.0f + dt * body.GetLinearDamping());
  w *= 1.0f / (1.0f + dt * body.GetAngularDamping());

  // The contacts of the poses the step starts from, and the shapes near enough to be met on
  // the way. The reach covers the step's travel at the new velocity and Box2D's margin.
  const b2Vec2 centreNow = b2Mul(xf, circle.m_p);
  const b2Vec2 travel = dt * v;
  const float margin = circle.m_radius + b2_polygonRadius + b2_aabbExtension;
  const b2AABB reach = Union(CircleBox(centreNow, margin), CircleBox(centreNow + travel, margin));
  contacts_.clear();
  sweepCandidates_.clear();
  const bool sweep = b2Dot(travel, travel) > 0.25f * circle.m_radius * circle.m_radius;
  ForShapesIn(reach, [&](uint32_t i) {
    Shape& s = shapes_[i];
    if (!host_.Meets(s.fixture, fixture)) return;
    const b2Shape& shape = *s.fixture->GetShape();
    b2Manifold m;
    const bool known = Collide(m, shape, s.start, circle, xf);
    if (s.fixture->IsSensor()) {
      // A circle overlaps a box or a circle exactly when their manifold has a point (both count
      // the skins), which is cheaper than the general overlap test.
      if (known ? m.pointCount > 0 : b2TestOverlap(&shape, 0, &circle, 0, s.start, xf))
        host_.Touched(s.fixture, fixture, nullptr, 0);
      return;
    }
    if (!known) return;
    if (m.pointCount == 0) {
      if (sweep) sweepCandidates_.push_back(i);  // a candidate for the sweep below
      return;
    }
    b2WorldManifold wm;
    wm.Initialize(&m, s.start, Radius(shape), xf, circle.m_radius);
    host_.Touched(s.fixture, fixture, &wm, 1);
    float friction, restitution;
    host_.Mix(s.fixture, fixture, friction, restitution);
    Contact k;
    k.shape = i;
    k.manifold = m;
    k.normal = wm.normal;
    k.rA = wm.points[0] - s.centre0;
    k.rB = wm.points[0] - c;
    k.friction = friction;
    const float rnB = b2Cross(k.rB, k.normal);
    const float kNormal = invMass + invI * rnB * rnB;
    k.normalMass = kNormal > 0 ? 1.0f / kNormal : 0.0f;
    const b2Vec2 tangent = b2Cross(k.normal, 1.0f);
    const float rtB = b2Cross(k.rB, tangent);
    const float kTangent = invMass + invI * rtB * rtB;
    k.tangentMass = kTangent > 0 ? 1.0f / kTangent : 0.0f;
    const float threshold = std::min(s.fixture->GetRestitutionThreshold(), fixture->GetRestitutionThreshold());
    const float vRel = b2Dot(k.normal, v + b2Cross(w, k.rB) - s.velocity - b2Cross(s.angularVelocity, k.rA));
    k.bias = vRel < -threshold ? -restitution * vRel : 0.0f;
    contacts_.push_back(k);
  });

  // Box2D's sequential impulses with the shape met held still: friction, then the normal. A
  // circle's friction turns it without changing its speed along the normal, so one contact
  // settles in two passes; the passes stop once none changes an impulse any more.
  for (int it = 0; it < velocityIterations && !contacts_.empty(); ++it) {
    float largest = 0;
    for (Contact& k : contacts_) {
      const Shape& s = shapes_[k.shape];
      const b2Vec2 tangent = b2Cross(k.normal, 1.0f);
      b2Vec2 dv = v + b2Cross(w, k.rB) - s.velocity - b2Cross(s.angularVelocity, k.rA);
      float lambda = k.tangentMass * -b2Dot(dv, tangent);
      const float maxFriction = k.friction * k.normalImpulse;
      float impulse = b2Clamp(k.tangentImpulse + lambda, -maxFriction, maxFriction);
      lambda = impulse - k.tangentImpulse;
      k.tangentImpulse = impulse;
      largest = std::max(largest, std::fabs(lambda));
      b2Vec2 P = lambda * tangent;
      v += invMass * P;
      w += invI * b2Cross(k.rB, P);

      dv = v + b2Cross(w, k.rB) - s.velocity - b2Cross(s.angularVelocity, k.rA);
      lambda = -k.normalMass * (b2Dot(dv, k.normal) - k.bias);
      impulse = b2Max(k.normalImpulse + lambda, 0.0f);
      lambda = impulse - k.normalImpulse;
      k.normalImpulse = impulse;
      largest = std::max(largest, std::fabs(lambda));
      P = lambda * k.normal;
      v += invMass * P;
      w += invI * b2Cross(k.rB, P);
    }
    if (largest == 0) break;
  }

  // Positions, with the island solve's limits on a step's travel and turn.
  b2Vec2 translation = dt * v;
  if (b2Dot(translation, translation) > b2_maxTranslation * b2_maxTranslation) v *= b2_maxTranslation / translation.Length();
  const float rotation = dt * w;
  if (rotation * rotation > b2_maxRotation * b2_maxRotation) w *= b2_maxRotation / b2Abs(rotation);
  c += dt * v;
  a += dt * w;

  for (int it = 0; it < positionIterations && !contacts_.empty(); ++it) {
    float minSeparation = 0;
    for (const Contact& k : contacts_) {
      const Shape& s = shapes_[k.shape];
      const b2Transform xfB = TransformAt(c, a, localCenter, xf.q, a0);
      b2Vec2 normal, point;
      float separation;
      PositionPoint(k.manifold, s.end, xfB, Radius(*s.fixture->GetShape()), circle.m_radius, normal, point, separation);
      const b2Vec2 rB = point - c;
      minSeparation = b2Min(minSeparation, separation);
      const float C = b2Clamp(b2_baumgarte * (separation + b2_linearSlop), -b2_maxLinearCorrection, 0.0f);
      const float rnB = b2Cross(rB, normal);
      const float K = invMass + invI * rnB * rnB;
      const b2Vec2 P = (K > 0 ? -C / K : 0.0f) * normal;
      c += invMass * P;
      a += invI * b2Cross(rB, P);
    }
    if (minSeparation >= -3.0f * b2_linearSlop) break;
  }

  // A fast body stops where it first meets a shape it did not touch at the start, rather than
  // passing into it; the bounce follows at the next step from that contact.
  if (!sweepCandidates_.empty()) {
    float first = 1;
    for (uint32_t i : sweepCandidates_) first = std::min(first, SweepTime(body, circle, c0, c, a0, a, i));
    if (first < 1) {
      c = c0 + first * (c - c0);
      a = a0 + first * (a - a0);
    }
  }

  const b2Transform end = TransformAt(c, a, localCenter, xf.q, a0);
  body.SetTransform(end.p, a);
  body.SetLinearVelocity(v);
  body.SetAngularVelocity(w);
}

float BallisticFlight::SweepTime(const b2Body& body, const b2CircleShape& circle, b2Vec2 c0, b2Vec2 c1, float a0,
                                 float a1, uint32_t shape) const {
  const Shape& s = shapes_[shape];
  b2TOIInput in;
  in.proxyA.Set(s.fixture->GetShape(), 0);
  in.proxyB.Set(&circle, 0);
  in.sweepA.localCenter = s.fixture->GetBody()->GetLocalCenter();
  in.sweepA.c0 = s.centre0;
  in.sweepA.c = s.centre1;
  in.sweepA.a0 = s.angle0;
  in.sweepA.a = s.angle1;
  in.sweepA.alpha0 = 0;
  in.sweepB.localCenter = body.GetLocalCenter();
  in.sweepB.c0 = c0;
  in.sweepB.c = c1;
  in.sweepB.a0 = a0;
  in.sweepB.a = a1;
  in.sweepB.alpha0 = 0;
  in.tMax = 1;
  b2TOIOutput out;
  b2TimeOfImpact(&out, &in);
  return out.state == b2TOIOutput::e_touching ? out.t : 1.0f;
}

}  // namespace korvane::detail
