#pragma once
// A small SVG chart: axes with round ticks, and bars, lines, steps, a band and dots in data
// coordinates. Enough for the lab's report; no script, so it shows in any browser or viewer.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvane::lab {

class SvgPlot {
 public:
  struct Axis {
    double min, max;
  };
  using Points = std::vector<std::pair<double, double>>;

  SvgPlot(std::string title, std::string xLabel, std::string yLabel, Axis x, Axis y);

  void Bars(const std::vector<double>& heights, const std::string& colour);  // evenly over x
  void Line(const Points& points, const std::string& colour);
  void Steps(const Points& points, const std::string& colour);  // holds each value until the next x
  void Band(const Points& low, const Points& high, const std::string& colour);
  void Dots(const Points& points, const std::string& colour);
  std::string Svg() const;

  static constexpr double kWidth = 340, kHeight = 230;

 private:
  double X(double x) const;
  double Y(double y) const;
  std::string PathOf(const Points& points) const;

  std::string title_, xLabel_, yLabel_;
  Axis x_, y_;
  std::ostringstream body_;
};

// Ticks at 1, 2 or 5 × a power of ten, about `count` of them over [min, max].
std::vector<double> NiceTicks(double min, double max, int count);

}  // namespace korvane::lab
