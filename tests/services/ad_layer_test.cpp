/*
 * Drives the rewarded-video flow on a bare engine: a test installs a provider in AdLayer, sets an
 * action with SetRewardedCallback, starts a video with ShowRewardedVideo and counts how often the
 * action ran. The end of a video comes either from a scripted provider as simulated frames pass,
 * or from a provider that the test ends by hand. Provider and counters are static to AdLayer, so
 * the fixture calls ResetStatics before a test and takes the provider away after it.
 */
#include "services/ad_layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/tweens.h"
#include "services/scripted_ad_provider.h"
#include "services/sdk_manager.h"

namespace korvane {
namespace {

// A provider whose videos end when the test says, as often as the test says.
class HandProvider : public AdProvider {
 public:
  bool IsAvailable() const override { return true; }
  // The stored callback itself marks a video as playing, so there is no separate flag to keep in
  // step.
  bool IsPlaying() const override { return static_cast<bool>(onEnd); }
  bool Play(std::function<void(VideoEnd)> end) override {
    // Taking a second callback here would overwrite the first, and the end of the running video
    // would never be reported.
    if (onEnd) return false;
    onEnd = std::move(end);
    return true;
  }
  void End(VideoEnd how) {
    // The slot is emptied before the call, so a callback that starts another video finds the
    // provider free, and a second End without a new Play does nothing.
    auto call = onEnd;
    onEnd = nullptr;
    if (call) call(how);
  }
  std::function<void(VideoEnd)> onEnd;
};

class AdLayerTest : public ::testing::Test {
 protected:
  AdLayerTest() {
    Tweens::Attach(engine);
    AdLayer::ResetStatics();
  }
  ~AdLayerTest() override { AdLayer::SetProvider(nullptr); }
  void Scripted(ScriptedAds mode) { AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(mode, 0.5f)); }
  HandProvider& Hand() {
    auto provider = std::make_unique<HandProvider>();
    // Taken before the move: ownership passes to AdLayer but the object stays where it is, so the
    // reference holds until the provider is replaced.
    HandProvider& hand = *provider;
    AdLayer::SetProvider(std::move(provider));
    return hand;
  }
  void Seconds(float s) {
    // Adding 0.5 before truncating rounds to the nearest frame: 0.25 s gives 15.5, so 15 frames.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) engine.Frame(1.0f / 60);
  }

  Engine engine;
  AdLayer& ads = SDKManager::GetAdLayer();
  int rewards = 0;
};

TEST_F(AdLayerTest, TheActionRunsOnceAtTheEndOfACompletedVideoAndNotBefore) {
  Scripted(ScriptedAds::Complete);
  ads.SetRewardedCallback([this] { ++rewards; });
  ASSERT_TRUE(ads.ShowRewardedVideo());
  EXPECT_FALSE(AdLayer::IsRewardedVideoAvailable());  // one at a time
  Seconds(0.25f);
  EXPECT_EQ(rewards, 0);
  Seconds(0.5f);
  EXPECT_EQ(rewards, 1);
  Seconds(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(AdLayer::videosCompleted, 1);
  EXPECT_EQ(AdLayer::videosSkipped, 0);
}

TEST_F(AdLayerTest, AVideoClosedEarlyOrNotAvailableNeverRunsTheAction) {
  Scripted(ScriptedAds::Skip);
  ads.SetRewardedCallback([this] { ++rewards; });
  EXPECT_TRUE(ads.ShowRewardedVideo());
  Seconds(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(AdLayer::videosSkipped, 1);

  Scripted(ScriptedAds::Unavailable);
  EXPECT_FALSE(AdLayer::IsRewardedVideoAvailable());
  EXPECT_FALSE(ads.ShowRewardedVideo());
  Seconds(1);
  EXPECT_EQ(rewards, 0);
  // The sum is still the one skipped video from above: a video that never started counts as
  // neither.
  EXPECT_EQ(AdLayer::videosSkipped + AdLayer::videosCompleted, 1);
}

TEST_F(AdLayerTest, OfTwoRequestsBeforeAnyEndOnlyTheLaterActionRuns) {
  HandProvider& hand = Hand();
  int first = 0, second = 0;
  ads.SetRewardedCallback([&] { ++first; });
  ads.ShowRewardedVideo();
  ads.SetRewardedCallback([&] { ++second; });
  ads.ShowRewardedVideo();  // one is already playing: nothing more starts
  hand.End(VideoEnd::Completed);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdLayerTest, AVideoPaysAtMostOnceEvenWhenItsEndIsReportedAgain) {
  HandProvider& hand = Hand();
  ads.SetRewardedCallback([this] { ++rewards; });
  ads.ShowRewardedVideo();
  // End clears the provider's slot, so a copy is needed to report the same end again.
  auto end = hand.onEnd;
  hand.End(VideoEnd::Completed);
  end(VideoEnd::Completed);  // a provider that calls back twice
  EXPECT_EQ(rewards, 1);
  // The slot is kept: the next video started pays again.
  ads.ShowRewardedVideo();
  hand.End(VideoEnd::Completed);
  EXPECT_EQ(rewards, 2);
}

TEST_F(AdLayerTest, TheAdLayerIsMadeOnceAndSurvivesASceneLoad) {
  AdLayer* layer = &SDKManager::GetAdLayer();
  EXPECT_EQ(layer->gameObject()->name(), "example");
  EXPECT_EQ(&SDKManager::GetAdLayer(), layer);
  engine.RegisterScene("main", [] {});
  engine.LoadScene("main");
  Seconds(0.1f);
  EXPECT_EQ(SDKManager::adLayer.Get(), layer);
}

TEST(ScriptedAdsTest, ParsesTheThreeModesOnly) {
  EXPECT_EQ(ParseScriptedAds("complete"), ScriptedAds::Complete);
  EXPECT_EQ(ParseScriptedAds("skip"), ScriptedAds::Skip);
  EXPECT_EQ(ParseScriptedAds("unavailable"), ScriptedAds::Unavailable);
  for (const char* bad : {"", "Complete", "yes", "skip "}) EXPECT_FALSE(ParseScriptedAds(bad)) << bad;
}

}  // namespace
}  // namespace korvane
