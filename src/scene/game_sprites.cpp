/*
 * Paints the game's pictures from formulas. A painter takes a point and returns a signed distance,
 * below zero inside the shape; the helpers and the table's entries build outlines by joining,
 * cutting and shifting such distances. RegisterGameSprites hands the table and the skins' painters
 * to the sprite library, and SharpArt later has the library draw at the screen's size.
 * Registration has to come before that drawing, or it would miss these shapes.
 */
#include "scene/game_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/app_info.h"
#include "platform/render/shape_raster.h"
#include "platform/render/sprite_library.h"
#include "scene/skin_sprites.h"

namespace korvane {
namespace {

using sdf::Box;
using sdf::Circle;
using sdf::Intersect;
using sdf::Polygon;
using sdf::Ring;
using sdf::Rotate;
using sdf::Segment;
using sdf::Subtract;
using sdf::Union;
using Space = SpriteLibrary::Space;

// World art is sized in world units at unit scale (a block is one 2 × 2 grid cell, a ball 0.6
// units across); UI art in canvas units of the 1080 × 1920 reference canvas.
float Star(Vector2 p, float outer, float inner) {
  // Corners alternate between the two radii every 36 degrees, starting at the top: i = 0 is an
  // outer tip at 90 degrees, i = 1 an inner notch at 126. Ten corners close the turn and give five
  // points.
  std::array<Vector2, 10> v;
  for (int i = 0; i < 10; ++i) {
    float angle = (90.0f + 36.0f * static_cast<float>(i)) * kDeg2Rad;
    float r = i % 2 == 0 ? outer : inner;
    v[static_cast<size_t>(i)] = {r * std::cos(angle), r * std::sin(angle)};
  }
  return Polygon(p, v);
}

// An arc of a ring between two angles (degrees, counter-clockwise from +x).
float Arc(Vector2 p, float radius, float thickness, float fromDeg, float toDeg) {
  float angle = std::atan2(p.y, p.x) * kRad2Deg;
  // atan2 gives -180 to 180, so an angle below the start is moved up one turn before the test. For
  // a sweep of 100 to 400, a point at 30 degrees becomes 390 and lies on the arc, while one at 60
  // becomes 420 and falls in the gap. A sweep starting below -180 would miss points, as no turn is
  // ever taken away.
  if (angle < fromDeg) angle += 360;
  if (angle >= fromDeg && angle <= toDeg) return Ring(p, radius, thickness);
  // Outside the sweep the nearest part of the arc is one of its ends, so the distance is taken to
  // a disc of half the thickness there, which also rounds the ends.
  auto end = [&](float deg) {
    Vector2 e{radius * std::cos(deg * kDeg2Rad), radius * std::sin(deg * kDeg2Rad)};
    return Circle(p - e, thickness * 0.5f);
  };
  return std::min(end(fromDeg), end(toDeg));
}

float Speaker(Vector2 p) {
  static constexpr std::array<Vector2, 6> v{{{-0.85f, -0.3f}, {-0.45f, -0.3f}, {0.05f, -0.75f}, {0.05f, 0.75f},
                                             {-0.45f, 0.3f}, {-0.85f, 0.3f}}};
  // Taking a constant off a distance moves the outline outward by that much and rounds its
  // corners. The star, the play triangle and the shop bag are softened the same way.
  return Polygon(p, v) - 0.04f;
}

float Note(Vector2 p) {
  float head = Circle(sdf::Rotate(p - Vector2{-0.3f, -0.55f}, 20) * 1.0f, 0.3f);
  // The stem spans x from -0.14 to 0.02 and y from -0.58 to 0.78, so its foot sinks into the head
  // and its top left corner meets the flag's first point. Moving one part means moving the others.
  float stem = Box(p - Vector2{-0.06f, 0.1f}, {0.08f, 0.68f}, 0.03f);
  static constexpr std::array<Vector2, 4> flag{{{-0.14f, 0.78f}, {0.62f, 0.48f}, {0.62f, 0.22f}, {-0.14f, 0.5f}}};
  return Union(Union(head, stem), Polygon(p, flag));
}

// The muted music icon uses this twice: grown by 0.1 it cuts a channel through the note, then at
// plain width it fills the middle, leaving a clear gap on both sides.
float Slash(Vector2 p) { return Segment(p, {-0.8f, -0.8f}, {0.8f, 0.8f}, 0.1f); }

// Square pictures span -1 to 1 on both axes whatever their size, so a radius of 1 reaches the
// edges; Bar and MixerPaddle take their half extents from the second argument. RoundedRect's 40 is
// its slice border: the corner radius, 0.66 of a 48-unit half side, is about 32 units and fits
// inside it, so stretching leaves the curve alone. White is -1 everywhere, which counts as inside
// and fills the picture.
constexpr SpriteLibrary::Painter kPainters[] = {
    // World art.
    {"Ball", Space::World, {0.6f, 0.6f}, 0, [](Vector2 p, Vector2) { return Circle(p, 1); }},
    {"Block", Space::World, {2, 2}, 0, [](Vector2 p, Vector2) { return Box(p, {1, 1}, 0.24f); }},
    {"Bar", Space::World, {0.3f, 2}, 0, [](Vector2 p, Vector2 h) { return Box(p, h, 1); }},
    {"MixerPaddle", Space::World, {2.6f, 0.4f}, 0, [](Vector2 p, Vector2 h) { return Box(p, h, 0.8f); }},
    {"Star", Space::World, {1.2f, 1.2f}, 0, [](Vector2 p, Vector2) { return Star(p, 0.97f, 0.42f) - 0.03f; }},
    {"BallPickup", Space::World, {1, 1}, 0,
     [](Vector2 p, Vector2) { return Union(Circle(p, 0.55f), Ring(p, 0.86f, 0.14f)); }},
    {"Dot", Space::World, {0.25f, 0.25f}, 0, [](Vector2 p, Vector2) { return Circle(p, 1); }},
    {"Square", Space::World, {0.25f, 0.25f}, 0, [](Vector2 p, Vector2) { return Box(p, {1, 1}, 0.1f); }},
    {"Glow", Space::World, {1, 1}, 0, [](Vector2 p, Vector2) { return Circle(p, 1); }, true},
    // UI art: panels and buttons (sliced), then icons.
    {"White", Space::Ui, {16, 16}, 0, [](Vector2, Vector2) { return -1.0f; }},
    {"RoundedRect", Space::Ui, {96, 96}, 40, [](Vector2 p, Vector2) { return Box(p, {1, 1}, 0.66f); }},
    {"Circle", Space::Ui, {96, 96}, 0, [](Vector2 p, Vector2) { return Circle(p, 1); }},
    {"IconSettings", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       float gear = Circle(p, 0.68f);
       // Turning the point instead of the tooth gives eight teeth at 45-degree steps. A tooth runs
       // from 0.6 to 1.0 out from the centre, overlapping the 0.68 disc so that no seam shows.
       for (int i = 0; i < 8; ++i) gear = Union(gear, Box(Rotate(p, 45.0f * static_cast<float>(i)) - Vector2{0, 0.8f},
                                                           {0.17f, 0.2f}, 0.05f));
       return Subtract(gear, Circle(p, 0.3f));
     }},
    {"IconShop", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       static constexpr std::array<Vector2, 4> bag{{{-0.8f, 0.3f}, {0.8f, 0.3f}, {0.68f, -0.9f}, {-0.68f, -0.9f}}};
       // The negated term is below zero only above y = 0.3, the bag's top edge, so just the upper
       // half of the ring is left as a handle.
       float handle = Intersect(Ring(p - Vector2{0, 0.3f}, 0.42f, 0.14f), -(p.y - 0.3f));
       return Union(Polygon(p, bag) - 0.05f, handle);
     }},
    {"IconClose", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       return Union(Segment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.16f), Segment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.16f));
     }},
    {"IconPlay", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       static constexpr std::array<Vector2, 3> v{{{-0.5f, -0.75f}, {0.8f, 0}, {-0.5f, 0.75f}}};
       return Polygon(p, v) - 0.08f;
     }},
    {"IconPause", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       return Union(Box(p - Vector2{-0.38f, 0}, {0.2f, 0.8f}, 0.08f), Box(p - Vector2{0.38f, 0}, {0.2f, 0.8f}, 0.08f));
     }},
    {"IconSoundOn", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       // Both waves share a centre on the speaker's front edge at x = 0.05, so they look as if
       // they spread from it.
       Vector2 q = p - Vector2{0.05f, 0};
       return Union(Speaker(p), Union(Arc(q, 0.38f, 0.12f, -50, 50), Arc(q, 0.7f, 0.12f, -50, 50)));
     }},
    {"IconSoundOff", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       Vector2 q = p - Vector2{0.55f, 0};
       float cross = Union(Segment(q, {-0.25f, -0.25f}, {0.25f, 0.25f}, 0.08f),
                           Segment(q, {-0.25f, 0.25f}, {0.25f, -0.25f}, 0.08f));
       return Union(Speaker(p), cross);
     }},
    {"IconMusicOn", Space::Ui, {128, 128}, 0, [](Vector2 p, Vector2) { return Note(p); }},
    {"IconMusicOff", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) { return Union(Subtract(Note(p), Slash(p) - 0.1f), Slash(p)); }},
    {"IconVibration", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       float phone = Subtract(Box(p, {0.36f, 0.72f}, 0.12f), Box(p - Vector2{0, 0.04f}, {0.24f, 0.5f}, 0.04f));
       // A huge distance means far outside, so the first union simply yields the first line.
       float waves = 1e9f;
       for (float side : {-1.0f, 1.0f}) {
         waves = Union(waves, Segment(p, {side * 0.58f, -0.35f}, {side * 0.58f, 0.35f}, 0.06f));
         waves = Union(waves, Segment(p, {side * 0.8f, -0.22f}, {side * 0.8f, 0.22f}, 0.06f));
       }
       return Union(phone, waves);
     }},
    {"IconLeaderboard", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       // The bars differ in height but share a base at y = -0.9: -0.15 - 0.75, -0.4 - 0.5 and
       // -0.55 - 0.35. Changing a half height needs the centre shifted to match.
       float d = Box(p - Vector2{0, -0.15f}, {0.24f, 0.75f}, 0.05f);
       d = Union(d, Box(p - Vector2{-0.6f, -0.4f}, {0.24f, 0.5f}, 0.05f));
       return Union(d, Box(p - Vector2{0.6f, -0.55f}, {0.24f, 0.35f}, 0.05f));
     }},
    {"IconHeart", Space::Ui, {128, 128}, 0, [](Vector2 p, Vector2) { return sdf::Heart(p * 1.05f); }},
    {"IconRestart", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       // The sweep leaves a gap from 40 to 100 degrees; the arrow head covers the end at 100 and
       // points into it.
       float arc = Arc(p, 0.62f, 0.2f, 100, 400);
       static constexpr std::array<Vector2, 3> head{{{-0.42f, 0.95f}, {0.1f, 0.62f}, {-0.42f, 0.29f}}};
       return Union(arc, Polygon(p, head));
     }},
    {"IconCoin", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       float coin = Subtract(Circle(p, 1), Ring(p, 0.74f, 0.1f));
       return Subtract(coin, Box(p, {0.1f, 0.38f}, 0.05f));
     }},
    {"IconVideo", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       float body = Box(p - Vector2{-0.2f, 0}, {0.62f, 0.48f}, 0.14f);
       static constexpr std::array<Vector2, 4> lens{{{0.46f, -0.12f}, {0.95f, -0.42f}, {0.95f, 0.42f}, {0.46f, 0.12f}}};
       return Union(body, Polygon(p, lens) - 0.03f);
     }},
    {"IconLock", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       float body = Box(p - Vector2{0, -0.38f}, {0.66f, 0.52f}, 0.12f);
       // The legs go down to y = 0, below the body's top at 0.14, so shackle and body join without
       // a gap.
       float shackle = Union(Arc(p - Vector2{0, 0.28f}, 0.4f, 0.16f, 0, 180),
                             Union(Segment(p, {-0.4f, 0.28f}, {-0.4f, 0}, 0.08f), Segment(p, {0.4f, 0.28f}, {0.4f, 0}, 0.08f)));
       return Subtract(Union(body, shackle), Circle(p - Vector2{0, -0.38f}, 0.13f));
     }},
    {"IconCheck", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       return Union(Segment(p, {-0.7f, 0.02f}, {-0.22f, -0.5f}, 0.15f), Segment(p, {-0.22f, -0.5f}, {0.75f, 0.55f}, 0.15f));
     }},
    {"IconHome", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       static constexpr std::array<Vector2, 3> roof{{{-0.95f, 0.05f}, {0, 0.9f}, {0.95f, 0.05f}}};
       float house = Union(Polygon(p, roof) - 0.04f, Box(p - Vector2{0, -0.42f}, {0.62f, 0.5f}, 0.06f));
       // The door reaches down to -0.94, just past the wall's foot at -0.92, so no thin strip is
       // left beneath it.
       return Subtract(house, Box(p - Vector2{0, -0.58f}, {0.18f, 0.36f}, 0.04f));
     }},
    {"IconBack", Space::Ui, {128, 128}, 0,
     [](Vector2 p, Vector2) {
       return Union(Segment(p, {0.3f, 0.7f}, {-0.4f, 0}, 0.15f), Segment(p, {-0.4f, 0}, {0.3f, -0.7f}, 0.15f));
     }},
    {"IconStar", Space::Ui, {128, 128}, 0, [](Vector2 p, Vector2) { return Star(p, 0.97f, 0.42f) - 0.03f; }},
};

}  // namespace

void RegisterGameSprites() {
  SpriteLibrary::Register(kPainters);
  RegisterSkinSprites();
}

void SharpArt::LateUpdate() {
  SpriteLibrary::Generate(AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  // Switching itself off makes this a single run; left on, it would ask for the art again every
  // frame.
  SetEnabled(false);
}

}  // namespace korvane
