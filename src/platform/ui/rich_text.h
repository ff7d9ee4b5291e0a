#pragma once
// Markup in UI texts (<b>, <i>, <size=…>, <color=…>, <material=…>, <quad …>): this renderer
// draws the text between the tags plainly. Anything else in angle brackets is text.
#include <string>
#include <string_view>

namespace korvane {

// `text` without its markup tags; `scratch` holds the result when something was removed.
std::string_view StripRichText(std::string_view text, std::string& scratch);

}  // namespace korvane
