#pragma once
// A UI text: what it shows and how. Drawing belongs to the renderer, which keeps each
// rendered string until it changes.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/graphic.h"

namespace korvane {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

// Where an alignment sits across its box (0 left, 0.5 centre, 1 right) and down it (0 top,
// 0.5 middle, 1 bottom); texts and layout groups place their content by these.
inline float AlignmentAcross(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}
inline float AlignmentDown(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}

class Text : public Graphic {
  KORVANE_COMPONENT(Text)
 public:
  DrawRole drawRole() const override { return DrawRole::Text; }
  const std::string& text() const { return text_; }
  void SetText(std::string value) {
    text_ = std::move(value);
    ++revision_;
  }
  // Counts writes, so that callers (and tests) can tell an unchanged text was not rewritten.
  int revision() const { return revision_; }

  int fontSize = 40;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Markup such as <b>, <color=#ff0000> or <size=20> is left out and its text drawn plainly;
  // with richText off the tags are drawn as they stand.
  bool richText = true;
  bool wrap = false;         // break lines at the rectangle's width (line breaks always count)
  // A text too big for its rectangle (a longer language, a bigger number) is drawn at the
  // largest size that fits, never past the rectangle. A text without a rectangle keeps its size.
  bool shrinkToFit = true;
  float outlineWidth = 0;    // canvas units; block numbers use an outline to stay readable
  Color outlineColor = Color::Black();

 private:
  std::string text_;
  int revision_ = 0;
};

}  // namespace korvane
