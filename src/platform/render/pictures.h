#pragma once
// Whether this process draws any picture of the scene: a window does, and so does a headless
// run that ends in a screenshot or a layer check; a plain headless run draws none. Work done
// only for the picture (trail points, shot looks, the painted art's pixels) is skipped when
// none is drawn. Nothing the simulation or the state hash reads may depend on it.
namespace korvane::Pictures {

namespace detail {
inline bool drawn = true;
}

inline bool Drawn() { return detail::drawn; }
// The runner says so before the first frame; true unless told otherwise.
inline void SetDrawn(bool drawn) { detail::drawn = drawn; }

}  // namespace korvane::Pictures
