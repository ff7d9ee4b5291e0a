#pragma once
// The least device a tier needs, as designers set it in data/game_config.json. Every figure
// is compared with what the engine reports for this device (platform/core/app_info.h).
#include <cstdint>

namespace korvane {

class TuningRecord;

struct AndroidGraphicsBucket {
  int32_t GraphicsMemorySize = 0;  // megabytes
  int32_t SystemMemorySize = 0;    // megabytes
  int32_t ProcessorCount = 0;      // cores
  int32_t ShaderLevel = 0;         // 45 = shader model 4.5

  // True when the device reaches every figure; checked in the order above.
  bool CanThisDeviceHandle() const;

  // Every figure must be given: a forgotten one would read as 0 and let any device in.
  void ReadTuning(TuningRecord& record);
};

}  // namespace korvane
