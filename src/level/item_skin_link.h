#pragma once
// A ball pickup wears the head's picture of the skin in use; the shop, which builds on the
// level, connects this when the scene is built. Unset, or with no skin, pickups keep theirs.
namespace korvane {
class BallItem;
}  // namespace korvane

namespace korvane::SkinLinks {

inline void (*applySkinToBallItem)(BallItem& item) = nullptr;

}  // namespace korvane::SkinLinks
