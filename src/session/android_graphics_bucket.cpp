/*
 * Decides whether a device reaches a tier by comparing four reported figures with minimums that
 * ReadTuning fills from a record.
 */
#include "session/android_graphics_bucket.h"

#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"

namespace korvane {

// Reaching a figure exactly is enough, and one figure short refuses the device.
bool AndroidGraphicsBucket::CanThisDeviceHandle() const {
  return AppInfo::GraphicsMemoryMegabytes() >= GraphicsMemorySize &&
         AppInfo::SystemMemoryMegabytes() >= SystemMemorySize && AppInfo::ProcessorCount() >= ProcessorCount &&
         AppInfo::GraphicsShaderLevel() >= ShaderLevel;
}

void AndroidGraphicsBucket::ReadTuning(TuningRecord& record) {
  // The least a device must have; 0 asks nothing.
  const Range megabytes{0, 1 << 20};
  // Sizes may go up to 1 << 20, which is 1,048,576 megabytes.
  record.Require("GraphicsMemorySize", GraphicsMemorySize, megabytes)
      .Require("SystemMemorySize", SystemMemorySize, megabytes)
      .Require("ProcessorCount", ProcessorCount, Range{0, 1024})
      .Require("ShaderLevel", ShaderLevel, Range{0, 100});
}

}  // namespace korvane
