#pragma once
// The game's physics layers by name: the scene declares them, the session controller looks
// them up at creation, the ball roles move balls between them.
#include <string_view>

namespace korvane::LayerNames {

inline constexpr std::string_view Default = "Default";
inline constexpr std::string_view FireBalls = "FireBalls";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view DefaultBalls = "DefaultBalls";

}  // namespace korvane::LayerNames
