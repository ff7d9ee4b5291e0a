/*
 * Checks an orthographic camera's conversions between pixels and world units, the choice of the
 * main camera, and the refusal of bad sizes. The conversions depend on the screen size held in
 * AppInfo, which outlives a test, so the fixture puts it back afterwards. Cameras belong to the
 * engine, and destroyed ones go when a frame runs.
 */
#include "platform/camera/camera.h"

#include <gtest/gtest.h>

#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // Resets the process-wide screen size, so that a test which changed it does not affect those
  // that follow.
  ~CameraTest() override { AppInfo::SetScreenSize(540, 960); }
  Camera* MakeCamera(const char* name, Vector3 at, float size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    auto* cam = go->AddComponent<Camera>();
    cam->SetOrthographicSize(size);
    return cam;
  }
  Engine engine;
};

TEST_F(CameraTest, ConvertsBetweenPixelsAndTheWorldOnPhoneAndTabletScreens) {
  struct Case {
    int width, height;
    float size;
    float worldWidth;
  };
  // A phone shows 10.8 units across at size 9.6; a tablet 16.2 at size 10.8.
  const Case cases[] = {{1080, 1920, 9.6f, 10.8f}, {1536, 2048, 10.8f, 16.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    AppInfo::SetScreenSize(c.width, c.height);
    Camera* cam = MakeCamera("cam", {0, 30, -10}, c.size);
    // The orthographic size is half the visible height, so width is 2 * size * width / height: 2 *
    // 9.6 * 1080 / 1920 = 10.8.
    EXPECT_NEAR(cam->ViewSize().x, c.worldWidth, 1e-4);
    EXPECT_NEAR(cam->ViewSize().y, 2 * c.size, 1e-4);
    float w = static_cast<float>(c.width), h = static_cast<float>(c.height);

    struct Point {
      Vector3 screen, world;
    };
    // Screen y grows upwards from the bottom edge, and screen z is the distance in front of the
    // camera along -z: depth 10 from z = -10 lands at -20. The last point lies 5 pixels below the
    // screen; on the phone that is 5 * 19.2 / 1920 = 0.05 units under the edge, so points outside
    // are extrapolated, not clamped.
    const Point points[] = {
        {{w / 2, h / 2, 0}, {0, 30, -10}},
        {{0, 0, 0}, {-c.worldWidth / 2, 30 - c.size, -10}},
        {{w, h, 10}, {c.worldWidth / 2, 30 + c.size, -20}},
        {{w / 4, -5, 0}, {-c.worldWidth / 4, 30 - c.size - 5 * 2 * c.size / h, -10}},
    };
    for (const Point& p : points) {
      Vector3 world = cam->ScreenToWorldPoint(p.screen);
      EXPECT_NEAR(world.x, p.world.x, 1e-3);
      EXPECT_NEAR(world.y, p.world.y, 1e-3);
      EXPECT_NEAR(world.z, p.world.z, 1e-3);
      Vector3 back = cam->WorldToScreenPoint(p.world);
      EXPECT_NEAR(back.x, p.screen.x, 0.05);
      EXPECT_NEAR(back.y, p.screen.y, 0.05);
      EXPECT_NEAR(back.z, p.screen.z, 1e-3);
    }
    Destroy(cam->gameObject());
    engine.Frame(0.016f);
  }
}

TEST_F(CameraTest, WithNoScreenSizeEveryPointIsTheCentre) {
  AppInfo::SetScreenSize(0, 0);
  Camera* cam = MakeCamera("cam", {1, 2, 3}, 5);
  // With no height to divide by, the aspect falls back to 1.
  EXPECT_EQ(cam->aspect(), 1);
  EXPECT_EQ(cam->ScreenToWorldPoint({100, 100, 0}), (Vector3{1, 2, 3}));
  EXPECT_EQ(cam->WorldToScreenPoint({50, 50, 3}), (Vector3{0, 0, 0}));
}

// Each step changes one condition, tag, active object or enabled component, and asks again, so a
// choice remembered from an earlier call would show up.
TEST_F(CameraTest, MainIsTheFirstTaggedCameraElseTheFirstSwitchedOn) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera("first", {}, 5);
  Camera* tagged = MakeCamera("tagged", {}, 5);
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // The untagged camera is still disabled here, so only the tagged one can be found.
  tagged->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), tagged);
  Destroy(tagged->gameObject());
  engine.Frame(0.016f);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ABadSizeIsRefused) {
  Camera* cam = MakeCamera("cam", {}, 4);
  LogCapture log;
  cam->SetOrthographicSize(0);
  // NaN fails every ordered comparison, so a check written only as `size <= 0` would let it
  // through.
  cam->SetOrthographicSize(NAN);
  EXPECT_EQ(cam->orthographicSize(), 4);
  EXPECT_EQ(log.Count(LogLevel::Error, "orthographicSize"), 2);
}

}  // namespace
}  // namespace korvane
