#pragma once
// A UI text: what it shows and how. Drawing belongs to the UI renderer.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace korvane {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

class Text : public Component {
  KORVANE_COMPONENT(Text)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string value) {
    text_ = std::move(value);
    ++revision_;
  }
  // Counts writes, so that callers (and tests) can tell an unchanged text was not rewritten.
  int revision() const { return revision_; }

  Color color = Color::White();
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;  // tags are shown as plain text by this renderer

 private:
  std::string text_;
  int revision_ = 0;
};

}  // namespace korvane
