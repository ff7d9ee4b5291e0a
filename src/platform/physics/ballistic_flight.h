#pragma once
// Bodies in free flight under gravity, moved outside Box2D's world. Box2D 2.4 keeps every shape
// in one broad-phase tree and its queries know no filter bits, so a volley of shots that cannot
// touch each other still finds every neighbour of its own volley at each step, only for the
// filter to throw the pair away: nearly all of the pair search, and a cost that grows with the
// square of the shots in flight. A body here meets only the static and kinematic shapes handed
// to the flight, found through a grid of rows rebuilt at every step, with Box2D's own narrow
// phase, and its contacts are solved with the arithmetic of Box2D's island and contact solvers.
//
// What differs from Box2D: contacts are not warm-started from the step before (a shot has at
// most a couple at once, which the iterations settle), and the sweep against a shape is taken
// only for a body that travels more than half its radius in a step (the sweep stops it where it
// first touches; the bounce comes at the next step, as in Box2D). Internal to platform/physics.
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace korvane::detail {

// What the world decides for the flight: which fixtures meet, how their materials combine, and
// where the touching pairs go.
class FlightHost {
 public:
  virtual bool Meets(b2Fixture* a, b2Fixture* b) = 0;
  virtual void Mix(b2Fixture* a, b2Fixture* b, float& friction, float& restitution) = 0;
  // A touching pair of this step: `other` is the shape met, `flyer` the flying body's fixture;
  // `manifold` is null for a sensor. The world manifold's normal points from `other` to `flyer`.
  virtual void Touched(b2Fixture* other, b2Fixture* flyer, const b2WorldManifold* manifold, int pointCount) = 0;

 protected:
  ~FlightHost() = default;
};

class BallisticFlight {
 public:
  explicit BallisticFlight(FlightHost& host);

  // The shapes the bodies may meet this step (fixtures of enabled static and kinematic bodies),
  // and the flying bodies, each with one circle. Both lists are made anew before every step.
  void Clear();
  void AddShape(b2Fixture* fixture) {
    Shape s;
    s.fixture = fixture;
    shapes_.push_back(s);
  }
  void AddBody(b2Body* body) { bodies_.push_back(body); }
  size_t bodyCount() const { return bodies_.size(); }

  // Moves every flying body over one step of `dt`, before the world's own step of the same
  // length: its shapes are where that step starts.
  void Step(float dt, b2Vec2 gravity, int velocityIterations, int positionIterations);

 private:
  struct Shape {
    b2Fixture* fixture = nullptr;
    b2AABB box;  // where it may be during the step
    b2Transform start, end;
    b2Vec2 velocity{0, 0};
    float angularVelocity = 0;
    b2Vec2 centre0{0, 0}, centre1{0, 0};  // its body's centre of mass at the step's start and end
    float angle0 = 0, angle1 = 0;
    uint32_t visited = 0;
  };
  struct Contact {
    uint32_t shape;
    b2Manifold manifold;
    b2Vec2 normal, rA, rB;  // normal from the shape to the body; offsets from the two centres
    float normalMass, tangentMass, friction, bias;
    float normalImpulse = 0, tangentImpulse = 0;
  };

  void Prepare(float dt);
  void Advance(b2Body& body, float dt, b2Vec2 gravity, int velocityIterations, int positionIterations);
  int RowOf(float y) const;
  // Calls `visit(index)` once for every shape whose box overlaps `box`.
  template <typename Visit>
  void ForShapesIn(const b2AABB& box, Visit visit);
  float SweepTime(const b2Body& body, const b2CircleShape& circle, b2Vec2 c0, b2Vec2 c1, float a0, float a1,
                  uint32_t shape) const;

  FlightHost& host_;
  std::vector<Shape> shapes_;
  std::vector<b2Body*> bodies_;
  std::vector<Contact> contacts_;
  std::vector<uint32_t> sweepCandidates_;  // shapes near a fast body that it did not touch at the start
  std::vector<uint32_t> fill_;
  // The grid: rows of `rowHeight_` from `bottom_`; row r holds rowItems_[rowStart_[r] .. rowStart_[r + 1]).
  float bottom_ = 0, rowHeight_ = 1;
  int rows_ = 0;
  std::vector<uint32_t> rowStart_;
  std::vector<uint32_t> rowItems_;
  uint32_t visitStamp_ = 0;
};

}  // namespace korvane::detail
