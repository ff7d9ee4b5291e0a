#include "session/game_config.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/sky.h"
#include "session/main_loop.h"
#include "session/session_links.h"

namespace korvane {

namespace {

constexpr std::array<std::string_view, 7> kDownScalingNames = {
    "None", "ByOneAndAHalf", "ByTwo", "ByTwoAndAHalf", "ByThree", "ByThreeAndAHalf", "ByFour"};

// Below this the record's frame rate is taken as unset and the engine's own is kept.
constexpr int32_t kLowestForcedFrameRate = 24;
constexpr int kLowDefinitionFrameRate = 30;

void RegisterReset() {
  static const bool registered = [] {
    Engine::RegisterStaticReset(&GameConfig::ResetStatics);
    return true;
  }();
  (void)registered;
}

}  // namespace

// Designers write the down-scaling by name: a number would say nothing about the divisor.
template <>
struct TuningValue<DownScalingType> {
  static std::string Expected() {
    std::string names;
    for (std::string_view n : kDownScalingNames) names += (names.empty() ? "" : ", ") + std::string(n);
    return "one of " + names;
  }
  static bool Parse(const nlohmann::json& j, DownScalingType& out) {
    if (!j.is_string()) return false;
    for (size_t i = 0; i < kDownScalingNames.size(); ++i) {
      if (j.get<std::string>() == kDownScalingNames[i]) {
        out = static_cast<DownScalingType>(i);
        return true;
      }
    }
    return false;
  }
};

float GameConfig::Divisor(DownScalingType type) { return 1.0f + static_cast<float>(type) * 0.5f; }

void GameConfig::Initialize() const {
  RegisterReset();
  if (ForceFrameRate) {
    if (ForcedNoVSync) Time::SetVSyncCount(0);
    if (ForcedFrameRate >= kLowestForcedFrameRate) Time::SetTargetFrameRate(ForcedFrameRate);
    Log::Info("Target Frame Rate set to " + std::to_string(Time::targetFrameRate()));
  }

  if (resolutionDownScaling != DownScalingType::None) {
    // Always divides the screen's own size: both the loader and the session controller apply
    // a record at every scene load, and dividing an already reduced size would shrink the
    // picture again each time.
    RenderSettings::resolutionDivisor = Divisor(resolutionDownScaling);
    RenderSettings::Size size = RenderSettings::RenderSize(AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
    Log::Info("Perf: Resolution change to " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }

  if (forceBlackBackground) RenderSettings::clearColor = Color::Black();

  Log::SetEnabled(ShowDebugLog);

  if (SessionLinks::setLowCollisionOnInvincible) SessionLinks::setLowCollisionOnInvincible(lowCollisionOnInvincible);

  if (ForceMaximumDeltaTime) Time::SetMaximumDeltaTime(ForcedMaximumDeltaTime);
}

void GameConfig::setLowDefBonusConditionsIfNedeed(bool invincible) const {
  if (!LowerFrameRateOnInvincible || !ForceFrameRate || ForcedFrameRate < kLowestForcedFrameRate) return;
  if (invincible) {
    Time::SetTargetFrameRate(kLowDefinitionFrameRate);
    return;
  }
  Time::SetTargetFrameRate(ForcedFrameRate);
  if (MainLoop* loop = MainLoop::Instance()) loop->memoryCleanUp();
}

void GameConfig::ReadTuning(TuningRecord& record) {
  record.Read("withRevives", withRevives)
      .Read("withAds", withAds)
      .Read("supportRating", supportRating)
      .Read("unlockAllShop", unlockAllShop)
      .Read("lotsOfInvincibility", lotsOfInvincibility)
      .Read("lotsOfBallsAtStart", lotsOfBallsAtStart)
      .Read("oneBallAtStart", oneBallAtStart)
      .Read("forceBlackBackground", forceBlackBackground)
      .Read("ForceFrameRate", ForceFrameRate)
      .Read("ForcedNoVSync", ForcedNoVSync)
      .Read("ForcedFrameRate", ForcedFrameRate, Range{1, 1000})
      .Read("resolutionDownScaling", resolutionDownScaling)
      .Read("ShowDebugLog", ShowDebugLog)
      .Read("lowCollisionOnInvincible", lowCollisionOnInvincible)
      .Read("LowDefInvincibleAnims", LowDefInvincibleAnims)
      .Read("LowerFrameRateOnInvincible", LowerFrameRateOnInvincible)
      .Read("ForceMaximumDeltaTime", ForceMaximumDeltaTime)
      // The engine ignores a cap of zero or less, which would leave the tier silently uncapped.
      .Read("ForcedMaximumDeltaTime", ForcedMaximumDeltaTime, Range{0.001f, 10.f})
      .Read("pauseFireOnLowFrameRate", pauseFireOnLowFrameRate)
      .Read("lowerTargetOnLowFrameRate", lowerTargetOnLowFrameRate);
}

void GameConfig::ResetStatics() { RenderSettings::ResetTierSettings(); }

}  // namespace korvane
