/*
 * Builds the chart as SVG text in two stages. The drawing methods map data to pixels through X and
 * Y and append their shapes to body_ at once, so later calls paint over earlier ones. Svg then
 * wraps the body: title, grid and tick labels beneath it, axes and axis names on top. It leaves
 * body_ as it is, so more can be drawn and Svg called again.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvane::lab {
namespace {

// Pixel margins for the title, ticks and labels. Of 340 × 230 they leave a plot area of 276 × 164.
constexpr double kLeft = 52, kRight = 12, kTop = 26, kBottom = 40;

// A tenth of a pixel is fine enough for drawing and keeps the text short.
std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// 20000 becomes "20k", 250 stays "250" and 0.25 stays "0.25".
std::string Label(double v) {
  char buffer[32];
  if (std::fabs(v) >= 10000) std::snprintf(buffer, sizeof buffer, "%.0fk", v / 1000);
  else if (std::fabs(v - std::round(v)) < 1e-9) std::snprintf(buffer, sizeof buffer, "%.0f", v);
  else std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

std::vector<double> NiceTicks(double min, double max, int count) {
  std::vector<double> ticks;
  // Written as a negation so that NaN bounds end here too, as well as empty and reversed ranges.
  if (!(max > min) || count < 1) return {min};
  const double raw = (max - min) / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // The round step nearest to the raw one, by ratio.
  double step = power;
  // For 0 to 100 with count 4, raw is 25 and power 10; 20 is nearer by ratio than 10 or 50, so the
  // ticks are 0, 20, ... 100: six, not four.
  for (double m : {2.0, 5.0, 10.0})
    if (std::fabs(std::log(m * power / raw)) < std::fabs(std::log(step / raw))) step = m * power;
  // Multiplying a whole k avoids the error that repeated adding would build up. The small
  // tolerance keeps ticks at the ends: 3 * 0.1 comes out slightly above 0.3 and would be lost.
  for (double k = std::ceil(min / step - 1e-9); k * step <= max + step * 1e-9; ++k) ticks.push_back(k * step + 0.0);  // never -0
  return ticks;
}

SvgPlot::SvgPlot(std::string title, std::string xLabel, std::string yLabel, Axis x, Axis y)
    : title_(std::move(title)), xLabel_(std::move(xLabel)), yLabel_(std::move(yLabel)), x_(x), y_(y) {
  // X and Y divide by these ranges, so an empty one is widened to 1.
  if (!(x_.max > x_.min)) x_.max = x_.min + 1;
  if (!(y_.max > y_.min)) y_.max = y_.min + 1;
}

// x_.min lands at pixel 52 and x_.max at 328. Nothing is clamped: a value outside the axis is
// drawn outside the plot area.
double SvgPlot::X(double x) const { return kLeft + (x - x_.min) / (x_.max - x_.min) * (kWidth - kLeft - kRight); }
// SVG's y grows downwards, so the value is subtracted: y_.min lies at pixel 190, y_.max at 26.
double SvgPlot::Y(double y) const {
  return kHeight - kBottom - (y - y_.min) / (y_.max - y_.min) * (kHeight - kTop - kBottom);
}

std::string SvgPlot::PathOf(const Points& points) const {
  std::string d;
  for (size_t i = 0; i < points.size(); ++i)
    d += (i ? " L" : "M") + Num(X(points[i].first)) + "," + Num(Y(points[i].second));
  return d;
}

void SvgPlot::Bars(const std::vector<double>& heights, const std::string& colour) {
  if (heights.empty()) return;
  const double w = (x_.max - x_.min) / static_cast<double>(heights.size());
  for (size_t i = 0; i < heights.size(); ++i) {
    // A negative height is not valid for an SVG rect, and a zero one would show nothing.
    if (heights[i] <= 0) continue;
    const double x0 = X(x_.min + w * static_cast<double>(i)), x1 = X(x_.min + w * static_cast<double>(i + 1));
    // Bars stand on the value 0, not on y_.min. One pixel is taken off as a gap, but at least 0.5
    // stays so that crowded bars still show.
    body_ << "<rect x=\"" << Num(x0) << "\" y=\"" << Num(Y(heights[i])) << "\" width=\"" << Num(std::max(0.5, x1 - x0 - 1))
          << "\" height=\"" << Num(Y(0) - Y(heights[i])) << "\" fill=\"" << colour << "\"/>";
  }
}

void SvgPlot::Line(const Points& points, const std::string& colour) {
  if (points.size() < 2) return;
  body_ << "<path d=\"" << PathOf(points) << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.6\"/>";
}

void SvgPlot::Steps(const Points& points, const std::string& colour) {
  Points stepped;
  for (size_t i = 0; i < points.size(); ++i) {
    // Goes across at the old value before changing: (0,5), (1,4) becomes (0,5), (1,5), (1,4).
    if (i) stepped.push_back({points[i].first, points[i - 1].second});
    stepped.push_back(points[i]);
  }
  Line(stepped, colour);
}

void SvgPlot::Band(const Points& low, const Points& high, const std::string& colour) {
  if (low.size() < 2 || low.size() != high.size()) return;
  Points outline = low;
  // Out along the low edge and back along the high one, so the outline encloses the area between
  // them.
  outline.insert(outline.end(), high.rbegin(), high.rend());
  body_ << "<path d=\"" << PathOf(outline) << " Z\" fill=\"" << colour << "\" fill-opacity=\"0.2\" stroke=\"none\"/>";
}

void SvgPlot::Dots(const Points& points, const std::string& colour) {
  for (const auto& [x, y] : points)
    body_ << "<circle cx=\"" << Num(X(x)) << "\" cy=\"" << Num(Y(y)) << "\" r=\"2.2\" fill=\"" << colour
          << "\" fill-opacity=\"0.55\"/>";
}

std::string SvgPlot::Svg() const {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << " " << kHeight << "\" font-family=\"sans-serif\" font-size=\"10\">";
  svg << "<text x=\"" << kWidth / 2 << "\" y=\"14\" text-anchor=\"middle\" font-size=\"12\">" << title_ << "</text>";
  for (double t : NiceTicks(x_.min, x_.max, 5))
    svg << "<line x1=\"" << Num(X(t)) << "\" y1=\"" << Num(Y(y_.min)) << "\" x2=\"" << Num(X(t)) << "\" y2=\""
        << Num(Y(y_.max)) << "\" stroke=\"#eee\"/><text x=\"" << Num(X(t)) << "\" y=\"" << Num(kHeight - kBottom + 13)
        << "\" text-anchor=\"middle\">" << Label(t) << "</text>";
  for (double t : NiceTicks(y_.min, y_.max, 4))
    svg << "<line x1=\"" << Num(X(x_.min)) << "\" y1=\"" << Num(Y(t)) << "\" x2=\"" << Num(X(x_.max)) << "\" y2=\""
        << Num(Y(t)) << "\" stroke=\"#eee\"/><text x=\"" << Num(kLeft - 4) << "\" y=\"" << Num(Y(t) + 3)
        << "\" text-anchor=\"end\">" << Label(t) << "</text>";
  svg << body_.str();
  // Drawn after the body so that bars and bands do not cover the axes.
  svg << "<path d=\"M" << Num(X(x_.min)) << "," << Num(Y(y_.max)) << " L" << Num(X(x_.min)) << "," << Num(Y(y_.min))
      << " L" << Num(X(x_.max)) << "," << Num(Y(y_.min)) << "\" fill=\"none\" stroke=\"#444\"/>";
  svg << "<text x=\"" << Num((kLeft + kWidth - kRight) / 2) << "\" y=\"" << kHeight - 8 << "\" text-anchor=\"middle\">"
      << xLabel_ << "</text>";
  // The turn is about the translated point, so the name reads upwards, centred on the plot area's
  // height.
  svg << "<text transform=\"translate(12," << Num((kTop + kHeight - kBottom) / 2) << ") rotate(-90)\" text-anchor=\"middle\">"
      << yLabel_ << "</text></svg>";
  return svg.str();
}

}  // namespace korvane::lab
