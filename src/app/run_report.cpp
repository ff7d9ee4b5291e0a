#include "app/run_report.h"

#include "platform/core/atomic_file.h"

namespace korvane {

nlohmann::json MakeReport(const RunFigures& f) {
  return {
      {"frames", f.frames},
      {"game_seconds", f.gameSeconds},
      {"wall_seconds", f.wallSeconds},
      {"max_frame_ms", f.maxFrameMs},
      {"mean_frame_ms", f.meanFrameMs},
  };
}

bool WriteReport(const std::string& path, const nlohmann::json& report, std::string& error) {
  return WriteFileAtomically(path, report.dump(2) + "\n", &error);
}

}  // namespace korvane
