#pragma once
// Whether the interface reads on its own: the frame drawn twice at one moment, once whole and
// once without the world (the field, the snake, its shots and the blocks' numbers), and inside
// every interface text's box the two pictures compared. Where they differ, the field shows
// through the words: a card, band or scrim is missing there.
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace korvane {

// The mean difference a text's box may show, of 255, per channel.
inline constexpr double kLayerBound = 8;

struct LayerDifference {
  std::string text;        // the words in the box
  int x = 0, y = 0;        // the box in pixels, from the top left
  int width = 0, height = 0;
  double meanDifference = 0;  // of 255, per channel
};

// Every interface text of `texts` (placed by the whole frame's drawing; the world's own texts
// left out) with its difference between `whole` and `bare`, the worst first.
std::vector<LayerDifference> CompareLayers(const FrameCapture& whole, const FrameCapture& bare,
                                           const std::vector<TextPlacement>& texts);

// Draws the current scene both ways offscreen and returns the comparison; empty with the
// reason in `error` when no renderer can be made.
std::vector<LayerDifference> CheckLayers(int width, int height, std::string& error);

// One line: the worst box and whether it is within the bound.
std::string DescribeLayers(const std::vector<LayerDifference>& differences);

}  // namespace korvane
