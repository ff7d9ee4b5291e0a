#pragma once
// A material: named colour and float properties that renderers read ("_Color1", "_Exponent")
// and tweens animate through the getters and setters. Materials are assets: whoever creates
// one owns it (the sky's lives for the whole process), everyone else keeps a Ref.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace korvane {

enum class BlendMode { Alpha, Additive };

class Material : public Object {
 public:
  explicit Material(std::string name = "Material") : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // A missing property reads as the default (white, 0) and is not created by reading.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  bool HasColor(std::string_view property) const;
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const;

  // How graphics drawn with this material blend: additive makes glows that brighten what
  // lies below. Graphics also multiply their colour by "_Color" when the material has one.
  BlendMode blendMode = BlendMode::Alpha;

 private:
  std::string name_;
  // A handful of properties each: a flat list beats a map here.
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace korvane
