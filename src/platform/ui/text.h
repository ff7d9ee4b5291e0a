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

class Text : public Graphic {
  KORVANE_COMPONENT(Text)
 public:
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
  float outlineWidth = 0;    // canvas units; block numbers use an outline to stay readable
  Color outlineColor = Color::Black();

 private:
  std::string text_;
  int revision_ = 0;
};

}  // namespace korvane
