#pragma once
// The figures of a run, written by --report as one JSON object.
#include <nlohmann/json.hpp>
#include <string>

namespace korvane {

struct RunFigures {
  long long frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
  double maxFrameMs = 0;
  double meanFrameMs = 0;
};

nlohmann::json MakeReport(const RunFigures& figures);
// False (with a one-line reason) when the file cannot be written.
bool WriteReport(const std::string& path, const nlohmann::json& report, std::string& error);

}  // namespace korvane
