/*
 * Runs trails, gradients, particle systems and PNG saving, then checks either component state or
 * drawn pixels. Drawing tests use OffscreenTest, whose ScreenX and ScreenY turn world points into
 * pixels; the particle state tests need only an engine and one system set up by ParticleTest. Both
 * move time on with engine.Frame in steps of kFrame before looking at the result.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/offscreen_fixture.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"

namespace korvane {
namespace {

using testing::Near;
using testing::OffscreenTest;

constexpr float kFrame = 1.0f / 60;

TEST_F(OffscreenTest, TrailStreaksBehindAMovingObjectAndClearsOnRequest) {
  GameObject* ball = GameObject::Create("Ball");
  auto* trail = ball->AddComponent<TrailRenderer>();
  // Longer than a half-second sweep, so the whole streak is still there when it is drawn. Both
  // gradient ends are the same opaque magenta, so the colour does not depend on where along the
  // streak it is sampled.
  trail->time = 1;
  trail->startWidth = trail->endWidth = 0.5f;
  trail->colorGradient.SetKeys({{{1, 0, 1}, 0}, {{1, 0, 1}, 1}}, {{1, 0}, {1, 1}});
  // Sweeps across and up (upright streaks take their own path), half a second each.
  for (Vector3 dir : {Vector3{1, 0, 0}, Vector3{0, 1, 0}}) {
    // The first sweep's points would outlive the second sweep, and its streak runs through (1, 0),
    // the very point that must be black beside the upright one.
    trail->Clear();
    for (int i = 0; i <= 30; ++i) {
      // Runs from -3 to 3 in steps of 0.2, so the samples at -2.5 and 2.5 lie inside the streak's
      // ends.
      ball->transform().SetPosition(dir * (-3 + 0.2f * static_cast<float>(i)));
      engine.Frame(kFrame);
    }
    FrameCapture f = Render();
    for (float t : {-2.5f, 0.0f, 2.5f})
      EXPECT_TRUE(Near(f.At(ScreenX(dir.x * t), ScreenY(dir.y * t)), {1, 0, 1}, 0.02f)) << t;
    // Swapping the components gives a point one unit to the side, well outside the streak's half
    // width of 0.25.
    EXPECT_TRUE(Near(f.At(ScreenX(dir.y), ScreenY(dir.x)), Color::Black()));  // beside the streak
  }

  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_TRUE(Near(Render().At(ScreenX(0), ScreenY(0)), Color::Black()));

  // Points older than the trail's time fall away even when the object stands still.
  engine.Frame(kFrame);
  ball->transform().SetPosition({0, 2, 0});
  // 70 frames are about 1.17 s, more than the trail's one second; a single point remains for the
  // standing object.
  for (int i = 0; i < 70; ++i) engine.Frame(kFrame);
  EXPECT_EQ(trail->positionCount(), 1);
}

TEST(GradientTest, TwoKeysBlendLinearlyAndHoldBeyondTheEnds) {
  Gradient g;
  // Colour and alpha have separate keys. At 0.25 red is 1 - 0.25 = 0.75, and alpha comes to 0.75
  // from its own keys.
  g.SetKeys({{{1, 0, 0}, 0}, {{0, 0, 0, 0}, 1}}, {{1, 0}, {0, 1}});
  EXPECT_EQ(g.Evaluate(0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(g.Evaluate(0.25f), (Color{0.75f, 0, 0, 0.75f}));
  EXPECT_EQ(g.Evaluate(2), (Color{0, 0, 0, 0}));
  EXPECT_EQ(Gradient{}.Evaluate(0.5f), Color::White());
}

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    GameObject* o = GameObject::Create("Fx");
    o->transform().SetPosition({1, 2, 0});
    ps = o->AddComponent<ParticleSystem>();
    ps->main.duration = 0.5f;
    // The lifetimes straddle the 0.5 s duration, so the end of the cycle and the death of the last
    // particle can be told apart.
    ps->main.startLifetime = {0.4f, 0.6f};
    ps->main.startSpeed = 2;
    ps->emission.bursts[0] = {0, 30};
  }
  void Run(float seconds) {
    // Runs whole frames, so the time is rounded up; float rounding in the sum can add one more.
    for (float t = 0; t < seconds; t += kFrame) engine.Frame(kFrame);
  }
  // As a member it is built before the constructor's body creates the object.
  Engine engine;
  ParticleSystem* ps;
};

TEST_F(ParticleTest, BurstLivesForItsLifetimeAndThenTheEffectIsNoLongerAlive) {
  EXPECT_TRUE(ps->isPlaying());  // played when it woke
  Run(2 * kFrame);
  EXPECT_EQ(ps->particleCount(), 30);
  for (const auto& p : ps->particles()) {
    // Two frames have run, but the particles have moved for only one: speed 2 times 1/60 s.
    EXPECT_NEAR((p.position - Vector2{1, 2}).Magnitude(), 2 * kFrame, 1e-4f);  // out from the object at speed 2
    EXPECT_TRUE(p.lifetime >= 0.4f && p.lifetime <= 0.6f);
  }
  // Now about 0.53 s in. The IsAlive check below counts on at least one of the 30 lifetimes being
  // longer than that.
  Run(0.5f);
  EXPECT_FALSE(ps->isPlaying());  // the cycle of 0.5 s is over
  EXPECT_TRUE(ps->IsAlive());     // the longest-lived particles are still out
  // Brings the total past 0.6 s, the longest lifetime.
  Run(0.1f);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  Run(kFrame);
  EXPECT_EQ(ps->particleCount(), 30);
  // Takes effect at once: no frame runs before the check.
  ps->Stop(true);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, StartColourIsTheColourOrBetweenThePairAndGravityPullsDown) {
  // The system has been playing since it woke; stopping it lets Play begin a new cycle with the
  // settings below.
  ps->Stop(true);
  ps->main.startColor = MinMaxColor(Color{1, 0, 0}, Color{0, 0, 1});
  ps->main.gravityModifier = 1;
  ps->main.startSpeed = 0;
  ps->Play();
  Run(kFrame);
  ASSERT_EQ(ps->particleCount(), 30);
  bool mixed = false;
  for (const auto& p : ps->particles()) {
    // Any blend of pure red and pure blue keeps this sum, for example 0.3 and 0.7.
    EXPECT_NEAR(p.color.r + p.color.b, 1, 1e-5f);
    // Picking just one colour of the pair would leave red at 0 or 1, so one value in between
    // proves a blend.
    mixed = mixed || (p.color.r > 0.1f && p.color.r < 0.9f);
  }
  EXPECT_TRUE(mixed);
  Run(0.2f);
  // With no start speed only gravity can move them from y 2. The shortest lifetime is 0.4 s, so
  // they are all still out and the loop has something to check.
  for (const auto& p : ps->particles()) EXPECT_LT(p.position.y, 2 - 0.1f);

  // Clears the mixed particles too, which would otherwise still be alive and fail the plain green
  // check.
  ps->Stop(true);
  ps->main.startColor = Color{0, 1, 0};
  ps->Play();
  Run(kFrame);
  for (const auto& p : ps->particles()) EXPECT_EQ(p.color, (Color{0, 1, 0}));
}

TEST_F(ParticleTest, ChildSystemsKeepTheEffectAliveAndLoopsNeverEnd) {
  GameObject* child = GameObject::Create("Sparks");
  child->transform().SetParent(&ps->transform(), false);
  auto* sparks = child->AddComponent<ParticleSystem>();
  sparks->main.loop = true;
  // Long past the parent's last particle, so only the looping child can keep the effect alive.
  Run(2);
  EXPECT_FALSE(ps->IsAlive(false));
  // Without an argument IsAlive counts child systems as well.
  EXPECT_TRUE(ps->IsAlive());
  sparks->Stop(true);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(OffscreenTest, ParticlesAreDrawnWhereTheyFly) {
  SpriteLibrary::Generate(kWidth, kHeight);
  GameObject* o = GameObject::Create("Fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  // Without speed the particles stay on the object at the origin, and at size 1 they cover the
  // centre pixel. Fading is off so that the full colour can be expected.
  ps->main.startSpeed = 0;
  ps->main.startSize = 1;
  ps->main.startColor = Color{0, 1, 1};
  ps->fadeOut = false;
  engine.Frame(kFrame);
  EXPECT_TRUE(Near(Render().At(ScreenX(0), ScreenY(0)), {0, 1, 1}));
}

TEST_F(OffscreenTest, ScreenshotIsAPngOfTheFrameAndABadPathLosesNothing) {
  RenderSettings::background = {0, 0.5f, 1};
  Render();
  // The process id keeps test runs at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("korvane_shot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_TRUE(renderer->SavePng(dir / "frame.png", error)) << error;
  std::ifstream in(dir / "frame.png", std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
            (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  // PNG numbers are big-endian: the bytes 0, 0, 1, 14 give 256 + 14 = 270. The width starts at 16,
  // after the 8-byte signature and the chunk's length and type; the size check above covers reads
  // up to byte 23.
  auto be32 = [&](size_t at) { return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]; };
  EXPECT_EQ(be32(16), kWidth);  // the header chunk's width and height
  EXPECT_EQ(be32(20), kHeight);

  // Saving must not create the missing directory, and the error has to name the path.
  EXPECT_FALSE(renderer->SavePng(dir / "missing" / "frame.png", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
