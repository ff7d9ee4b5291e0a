#pragma once
// The name a player chooses when signing in: 1 to 24 printable characters of UTF-8 once white
// space is trimmed from both ends. Control characters and the invisible format characters that
// reorder or hide text (bidi overrides, zero-width characters) are refused, as the leaderboard
// service refuses them, so a name the game accepts is one the service accepts.
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr size_t kMaxPlayerNameCharacters = 24;

// The trimmed name, or none with a one-line reason (for the player) in `why`.
std::optional<std::string> CheckPlayerName(std::string_view raw, std::string* why = nullptr);

}  // namespace korvane
