#include "session/android_graphics_bucket.h"

#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"

namespace korvane {

bool AndroidGraphicsBucket::CanThisDeviceHandle() const {
  return AppInfo::GraphicsMemoryMegabytes() >= GraphicsMemorySize &&
         AppInfo::SystemMemoryMegabytes() >= SystemMemorySize && AppInfo::ProcessorCount() >= ProcessorCount &&
         AppInfo::GraphicsShaderLevel() >= ShaderLevel;
}

void AndroidGraphicsBucket::ReadTuning(TuningRecord& record) {
  record.Require("GraphicsMemorySize", GraphicsMemorySize)
      .Require("SystemMemorySize", SystemMemorySize)
      .Require("ProcessorCount", ProcessorCount)
      .Require("ShaderLevel", ShaderLevel);
}

}  // namespace korvane
