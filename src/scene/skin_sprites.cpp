/*
 * Describes each skin picture as a signed distance function: for a point it returns a value below
 * zero inside the shape and above zero outside. Points are measured from the picture's centre,
 * with y upwards and the shapes reaching to about 1. The helpers build outlines, the table pairs
 * each name with its space, size and function, and one call hands the table to the sprite library.
 */
#include "scene/skin_sprites.h"

#include <array>
#include <cmath>

#include "platform/render/shape_raster.h"
#include "platform/render/sprite_library.h"

namespace korvane {
namespace {

using sdf::Box;
using sdf::Circle;
using sdf::Polygon;
using sdf::Ring;
using sdf::Rotate;
using sdf::Segment;
using sdf::Subtract;
using sdf::Union;
using Space = SpriteLibrary::Space;

// A ball is 0.6 world units across; a head drawn wider (0.72) shows 1.2 times as large.
constexpr Vector2 kBall{0.6f, 0.6f};
// Shapes are given relative to the picture, so the same radius of 0.95 draws 0.285 world units on
// a ball and 0.342 here.
constexpr Vector2 kBigHead{0.72f, 0.72f};

// Spaces the corners evenly, the first at turnDeg. Three sides turned by 90 put corners at 90, 210
// and 330 degrees, so the triangle points up. The array holds eight corners, so sides must be 3 to
// 8.
float RegularPolygon(Vector2 p, int sides, float radius, float turnDeg) {
  std::array<Vector2, 8> v{};
  for (int i = 0; i < sides; ++i) {
    float a = (turnDeg + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kDeg2Rad;
    v[static_cast<size_t>(i)] = {radius * std::cos(a), radius * std::sin(a)};
  }
  // Passes only the corners filled in; the unused zero entries would otherwise pull the outline to
  // the centre.
  return Polygon(p, std::span<const Vector2>(v.data(), static_cast<size_t>(sides)));
}

// Alternates tips and notches, starting with a tip at the top. Five points make ten corners 36
// degrees apart, with tips at 90, 162, 234, 306 and 378 degrees. The array limits points to eight.
float StarShape(Vector2 p, int points, float outer, float inner) {
  std::array<Vector2, 16> v{};
  for (int i = 0; i < 2 * points; ++i) {
    float a = (90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * kDeg2Rad;
    float r = i % 2 == 0 ? outer : inner;
    v[static_cast<size_t>(i)] = {r * std::cos(a), r * std::sin(a)};
  }
  return Polygon(p, std::span<const Vector2>(v.data(), static_cast<size_t>(2 * points)));
}

// Two eyes looking up the field, cut out of a head.
float Eyes(Vector2 p) {
  return Union(Circle(p - Vector2{-0.32f, 0.22f}, 0.17f), Circle(p - Vector2{0.32f, 0.22f}, 0.17f));
}

// The name is the key by which skins and the shop ask for a picture, so rename it there too.
// Subtracting a constant from a distance grows the shape by that much and rounds its corners: the
// hexagon's corners at 0.95 end at 0.99, so a larger rounding needs a smaller radius to stay
// within the picture.
constexpr SpriteLibrary::Painter kPainters[] = {
    {"SkinRing", Space::World, kBall, 0, [](Vector2 p, Vector2) { return Union(Circle(p, 0.42f), Ring(p, 0.82f, 0.2f)); }},
    {"SkinDonut", Space::World, kBall, 0, [](Vector2 p, Vector2) { return Ring(p, 0.7f, 0.5f); }},
    {"SkinSquare", Space::World, kBall, 0, [](Vector2 p, Vector2) { return Box(p, {0.86f, 0.86f}, 0.28f); }},
    {"SkinDiamond", Space::World, kBall, 0, [](Vector2 p, Vector2) { return Box(Rotate(p, 45), {0.68f, 0.68f}, 0.12f); }},
    {"SkinHex", Space::World, kBall, 0, [](Vector2 p, Vector2) { return RegularPolygon(p, 6, 0.95f, 30) - 0.04f; }},
    {"SkinTriangle", Space::World, kBall, 0, [](Vector2 p, Vector2) { return RegularPolygon(p, 3, 0.9f, 90) - 0.08f; }},
    {"SkinStar", Space::World, kBall, 0, [](Vector2 p, Vector2) { return StarShape(p, 5, 0.97f, 0.45f) - 0.03f; }},
    {"SkinSpark", Space::World, kBall, 0, [](Vector2 p, Vector2) { return StarShape(p, 4, 0.98f, 0.3f) - 0.02f; }},
    {"SkinHeart", Space::World, kBall, 0, [](Vector2 p, Vector2) { return sdf::Heart(p * 1.05f); }},
    {"SkinFlower", Space::World, kBall, 0,
     [](Vector2 p, Vector2) {
       // The disc joins the petals into one solid shape: they start 0.15 from the centre (0.55 -
       // 0.4), well inside its 0.36.
       float d = Circle(p, 0.36f);
       for (int i = 0; i < 5; ++i) {
         // Five petals 72 degrees apart, the first pointing up; each reaches 0.95 (0.55 + 0.4).
         float a = (90.0f + 72.0f * static_cast<float>(i)) * kDeg2Rad;
         d = Union(d, Circle(p - Vector2{0.55f * std::cos(a), 0.55f * std::sin(a)}, 0.4f));
       }
       // The groove is cut after the union; cut earlier, the petals would fill it again.
       return Subtract(d, Ring(p, 0.36f, 0.08f));
     }},
    {"SkinCross", Space::World, kBall, 0,
     [](Vector2 p, Vector2) { return Union(Box(p, {0.34f, 0.92f}, 0.14f), Box(p, {0.92f, 0.34f}, 0.14f)); }},
    {"SkinMoon", Space::World, kBall, 0,
     [](Vector2 p, Vector2) { return Subtract(Circle(p, 0.95f), Circle(p - Vector2{0.42f, 0.28f}, 0.78f)); }},
    {"SkinDot", Space::World, kBall, 0, [](Vector2 p, Vector2) { return Circle(p, 0.62f); }},
    {"SkinBolt", Space::World, kBall, 0,
     [](Vector2 p, Vector2) {
       // Corners run in order round the outline, since neighbours are joined; swapping two would
       // cross its edges.
       static constexpr std::array<Vector2, 6> v{
           {{0.2f, 0.98f}, {-0.62f, -0.1f}, {-0.05f, -0.1f}, {-0.25f, -0.98f}, {0.62f, 0.12f}, {0.06f, 0.12f}}};
       return Polygon(p, v) - 0.03f;
     }},
    // Striped balls: one picture per stripe, so that a body made of them looks banded.
    {"SkinSegA", Space::World, kBall, 0,
     [](Vector2 p, Vector2) { return Subtract(Circle(p, 0.95f), Box(p, {1.2f, 0.14f}, 0)); }},
    {"SkinSegB", Space::World, kBall, 0,
     [](Vector2 p, Vector2) { return Subtract(Circle(p, 0.95f), Box(Rotate(p, 45), {1.2f, 0.14f}, 0)); }},
    {"SkinSegC", Space::World, kBall, 0,
     [](Vector2 p, Vector2) { return Subtract(Circle(p, 0.95f), Ring(p, 0.5f, 0.16f)); }},
    {"SkinTailFin", Space::World, kBall, 0,
     [](Vector2 p, Vector2) {
       static constexpr std::array<Vector2, 5> v{{{0, 0.55f}, {0.9f, -0.9f}, {0.3f, -0.6f}, {0, -0.95f}, {-0.3f, -0.6f}}};
       return Union(Polygon(p, v) - 0.03f, Circle(p - Vector2{0, 0.45f}, 0.45f));
     }},
    // Heads drawn larger than a ball.
    {"SkinEyeHead", Space::World, kBigHead, 0, [](Vector2 p, Vector2) { return Subtract(Circle(p, 0.95f), Eyes(p)); }},
    {"SkinCatHead", Space::World, kBigHead, 0,
     [](Vector2 p, Vector2) {
       // The ears mirror each other in x, so change both lists together.
       static constexpr std::array<Vector2, 3> left{{{-0.82f, 0.2f}, {-0.78f, 0.98f}, {-0.2f, 0.6f}}};
       static constexpr std::array<Vector2, 3> right{{{0.82f, 0.2f}, {0.78f, 0.98f}, {0.2f, 0.6f}}};
       float head = Union(Circle(p - Vector2{0, -0.12f}, 0.82f), Union(Polygon(p, left), Polygon(p, right)));
       // Shifts the eyes down by 0.1, from y 0.22 to 0.12, to follow the lowered face. They are
       // cut last, so they go through the joined head.
       return Subtract(head, Eyes(p - Vector2{0, -0.1f}));
     }},
    {"SkinCrown", Space::World, kBigHead, 0,
     [](Vector2 p, Vector2) {
       static constexpr std::array<Vector2, 7> v{{{-0.9f, -0.7f}, {0.9f, -0.7f}, {0.95f, 0.6f}, {0.45f, 0.05f},
                                                  {0, 0.8f}, {-0.45f, 0.05f}, {-0.95f, 0.6f}}};
       // The beads sit 0.05 above the three tips (0.85 over 0.8, 0.65 over 0.6) and are joined
       // after the rounding, so it does not enlarge them.
       return Union(Polygon(p, v) - 0.04f, Union(Circle(p - Vector2{0, 0.85f}, 0.13f),
                                                 Union(Circle(p - Vector2{0.95f, 0.65f}, 0.12f),
                                                       Circle(p - Vector2{-0.95f, 0.65f}, 0.12f))));
     }},
    // The shop's own pieces: the frame of the selected cell.
    {"CellFrame", Space::Ui, {96, 96}, 40, [](Vector2 p, Vector2) { return std::fabs(Box(p, {0.92f, 0.92f}, 0.6f)) - 0.07f; }},
};

}  // namespace

// Registers the whole table, so a new picture needs only a new row. The table is static and stays
// valid for the whole run.
void RegisterSkinSprites() { SpriteLibrary::Register(kPainters); }

}  // namespace korvane
