// The sky's animation on the real scene: its first phase and endless swings, the star's
// colours and the restart after the star, and a scene reload that leaves it running.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/sky.h"
#include "scene/scene_fixture.h"

namespace korvane {
namespace {

// One frame at 60 Hz moves a 6 s out-quad swing by at most 0.6 % of its range.
constexpr float kColorTolerance = 0.01f;

void ExpectColor(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, kColorTolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, kColorTolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, kColorTolerance) << what;
}

class SkyTest : public SceneFixture {
 protected:
  SkyTest() { parts.level = false; }
  Material& sky() { return *loop().skyboxMat; }
  Color top() { return sky().GetColor(MainLoop::color1Tag); }
  Color bottom() { return sky().GetColor(MainLoop::color2Tag); }
  float exponent() { return sky().GetFloat(MainLoop::exponentTag); }
  // Runs frames until `seconds` of game time have passed since the sky started.
  void RunTo(double seconds) {
    while (Time::time() < start + seconds - 1e-6) Frame();
  }
  double start = 0;
};

TEST_F(SkyTest, TheSceneDrawsTheControllersSkyMaterial) {
  Build();
  ASSERT_NE(loop().skyboxMat.Get(), nullptr);
  EXPECT_EQ(RenderSettings::skybox.Get(), loop().skyboxMat.Get());
  EXPECT_TRUE(MainLoop::skyboxAnim);
}

// A first start: from the init colours to a1/a2 in 20 s, then a1 ↔ c1 (6 s each way), a2 ↔ c2
// (7.8 s each way) and the exponent 10 ↔ −0.47 (20 s each way), forever.
TEST_F(SkyTest, AFirstStartGoesToTheFirstPhasesEndAndThenSwingsForever) {
  Build();
  start = Time::time() - 1.0 / 60;  // the scene's first frame woke the controller
  const MainLoop& l = loop();
  ExpectColor(top(), l.InitColor1, "top at the start");
  ExpectColor(bottom(), l.InitColor2, "bottom at the start");
  EXPECT_NEAR(exponent(), l.initExponent, 0.05f);
  RunTo(19.9);
  ExpectColor(top(), l.a1, "top at the first phase's end");
  ExpectColor(bottom(), l.a2, "bottom at the first phase's end");
  EXPECT_NEAR(exponent(), 5, 0.01f);
  RunTo(20.02);
  EXPECT_NEAR(exponent(), 10, 0.05f) << "the swings start from 10";
  struct Sample {
    double seconds;
    std::optional<Color> top, bottom;
    std::optional<float> exponent;
  };
  // Each swing's far end at its own period; the others are left out of that sample.
  const Sample samples[] = {
      {26, l.c1, {}, {}},   {27.8, {}, l.c2, {}}, {32, l.a1, {}, {}},   {35.6, {}, l.a2, {}},
      {40, {}, {}, -0.47f}, {50, l.c1, {}, {}},   {60, {}, {}, 10.f},   {80, {}, {}, -0.47f},
      {86, l.c1, {}, {}},   {92, l.a1, {}, {}},   {105.8, {}, l.c2, {}},
  };
  for (const Sample& s : samples) {
    RunTo(s.seconds);
    const std::string at = std::to_string(s.seconds) + " s";
    if (s.top) ExpectColor(top(), *s.top, "top at " + at);
    if (s.bottom) ExpectColor(bottom(), *s.bottom, "bottom at " + at);
    if (s.exponent) {
      EXPECT_NEAR(exponent(), *s.exponent, 0.05f) << at;
    }
  }
}

// The star's sky in 0.4 s; at the bonus's end the init colours in 0.4 s, and 0.4 s later the
// first phase again, from the init colours and exponent.
TEST_F(SkyTest, AStarTurnsTheSkyToItsColoursAndItsEndRestartsTheFirstPhase) {
  Build();
  Frame(30 * 60);  // in the swings
  const float exponentBefore = exponent();
  loop().startBonusStar();
  start = Time::time();
  EXPECT_TRUE(MainLoop::invincibilityAnim);
  RunTo(0.2);
  EXPECT_GT(std::abs(top().r - loop().star1.r) + std::abs(top().g - loop().star1.g), kColorTolerance)
      << "half way, not there yet";
  RunTo(0.45);
  ExpectColor(top(), loop().star1, "star top");
  ExpectColor(bottom(), loop().star2, "star bottom");
  RunTo(7.9);
  ExpectColor(top(), loop().star1, "still the star");
  EXPECT_NEAR(exponent(), exponentBefore, 0.05f) << "the exponent stays where it was";
  RunTo(8.38);
  EXPECT_FALSE(MainLoop::invincibilityAnim);
  ExpectColor(top(), loop().InitColor1, "init top after the star");
  ExpectColor(bottom(), loop().InitColor2, "init bottom after the star");
  EXPECT_FALSE(MainLoop::skyboxAnim) << "restarting";
  RunTo(8.42);
  EXPECT_TRUE(MainLoop::skyboxAnim) << "the first phase again";
  EXPECT_NEAR(exponent(), loop().initExponent, 0.05f);
  RunTo(8.4 + 19.9);
  ExpectColor(top(), loop().a1, "the first phase's end again");
}

// The steps of an earlier start (the 20 s wait before the swings) must not undo the star: a
// star soon after a restart keeps its colours to its end.
TEST_F(SkyTest, AStarSoonAfterTheSkyStartedKeepsItsColoursToTheEnd) {
  Build();
  Frame(15 * 60);  // the swings are due 5 s into the star
  loop().startBonusStar();
  start = Time::time();
  for (double t : {1.0, 4.9, 5.3, 7.9}) {
    RunTo(t);
    ExpectColor(top(), loop().star1, "star top at " + std::to_string(t) + " s");
  }
}

// A reload (continue, closing a page) builds a new controller that starts nothing: the sky
// plays on from where it was, frame after frame.
TEST_F(SkyTest, ASceneReloadLeavesTheSkyRunningUndisturbed) {
  Build();
  Frame(10 * 60);
  const Color before = top();
  const float exponentBefore = exponent();
  engine.LoadScene("main");
  Frame();
  EXPECT_TRUE(MainLoop::skyboxAnim);
  EXPECT_NEAR(top().r, before.r, 0.005f);
  EXPECT_NEAR(top().b, before.b, 0.005f);
  EXPECT_NEAR(exponent(), exponentBefore, 0.05f);
  EXPECT_EQ(RenderSettings::skybox.Get(), loop().skyboxMat.Get()) << "the same material";
  // The first phase still ends on time, 20 s after the first start.
  start = Time::time() - (10 * 60 + 2) / 60.0;
  RunTo(19.9);
  ExpectColor(top(), loop().a1, "the first phase's end");
  RunTo(26);
  ExpectColor(top(), loop().c1, "the first swing's end");
}

// Continuing from the game-over screen during the star restarts the sky; without the star it
// leaves it be.
TEST_F(SkyTest, ContinuingRestartsTheSkyOnlyWhenItShowsTheStar) {
  Build();
  Frame(30 * 60);
  loop().forceRestartSkyboxAnimIfNeeded();
  EXPECT_TRUE(MainLoop::skyboxAnim) << "no star: nothing restarted";
  loop().startInvincibilitySkybox();
  loop().forceRestartSkyboxAnimIfNeeded();
  EXPECT_FALSE(MainLoop::invincibilityAnim);
  EXPECT_FALSE(MainLoop::skyboxAnim);
  Frame(30);
  ExpectColor(top(), loop().InitColor1, "back to the init colours");
}

}  // namespace
}  // namespace korvane
