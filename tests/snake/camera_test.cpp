// The camera's size on phone and tablet screens, its follow, and the side walls.
#include <gtest/gtest.h>

#include "platform/camera/camera.h"
#include "platform/physics/box_collider.h"
#include "scene/camera_objects.h"
#include "scene/scene_fixture.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"
#include "snake/side_collider.h"

namespace korvane {
namespace {

// Without the level, so that no block takes the head under the test.
class CameraTest : public SceneFixture {
 protected:
  CameraTest() { parts.level = false; }
  Camera& camera() { return *Camera::main(); }
  // The walls are children of the camera and are found by name; a wrong name is not caught here,
  // as the results are dereferenced unchecked.
  BoxCollider& wall(const char* name) {
    return *camera().transform().Find(name)->gameObject()->GetComponent<BoxCollider>();
  }
};

// What the camera shows follows the window; the walls, which are play, are the reference
// view's on every screen: a wider screen shows more beside the corridor, not a wider corridor.
TEST_F(CameraTest, TheCorridorFillsAPhonesWidthAndAWiderScreenShowsMore) {
  struct Case {
    int w, h;
    float orthographicSize, viewWidth;
    bool wide;
  };
  const Case cases[] = {
      {1080, 1920, 9.6f, 10.8f, false},
      {1000, 1400, 7.56f, 10.8f, false},  // exactly 1.4 is phone-shaped
      {1440, 3200, 12.0f, 10.8f, false},
      {1536, 2048, 10.8f, 16.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    AppInfo::SetScreenSize(c.w, c.h);
    Build();
    auto& adapt = *camera().gameObject()->GetComponent<CameraAdaptSizeToKeepSameWidth>();
    EXPECT_FLOAT_EQ(adapt.devicesRatio, c.wide ? 1.5f : 1.0f);
    EXPECT_NEAR(camera().orthographicSize(), c.orthographicSize, 1e-4f);
    EXPECT_NEAR(camera().ViewSize().x, c.viewWidth, 1e-4f);
    for (const char* name : {"LeftWall", "RightWall"}) {
      BoxCollider& w = wall(name);
      EXPECT_FLOAT_EQ(w.size().x, 6) << name;
      EXPECT_NEAR(w.size().y, 19.2f, 1e-4f) << name;
      EXPECT_FLOAT_EQ(std::fabs(w.transform().position().x), 8.4f) << name;
      EXPECT_FLOAT_EQ(w.transform().position().z, 0) << name << " lies in the play field";
    }
    EXPECT_NEAR(wall("TopWall").transform().localPosition().y, 10.1f, 1e-4f);
  }
}

TEST_F(CameraTest, TheCameraClimbsSmoothlyWithTheHeadAndNeverMovesSideways) {
  Build();
  Vector3 start = camera().transform().position();
  // The starting gap between camera and head. Taking it off the camera's height gives the height
  // the camera has followed to, which can then be compared with the head's.
  float offset = start.y - head().transform().position().y;
  float previous = start.y;
  for (int frame = 0; frame < 300; ++frame) {
    Frame();
    float y = camera().transform().position().y;
    EXPECT_GE(y, previous);
    EXPECT_LT(y - offset, head().transform().position().y) << "it trails the head";
    previous = y;
  }
  EXPECT_EQ(camera().transform().position().x, start.x);
  // At a steady climb the critically damped follow trails by speed × smooth time.
  EXPECT_NEAR(head().transform().position().y - (previous - offset), 7.0f * 0.5f, 0.25f);
}

TEST_F(CameraTest, ASideWallPushesTheHeadBackToTheCorridorsEdge) {
  Build();
  loop().StartGame();
  // The finger goes down and rests for one frame first, so that the steps of 30 pixels that follow
  // are a drag from this point, ending at 1740.
  Input::SetPointer(true, 540, 960);
  Frame();
  for (int i = 1; i <= 40; ++i) {  // a fast drag to the right, far past the wall
    Input::SetPointer(true, 540 + 30.0f * static_cast<float>(i), 960);
    Frame();
    // Checked on every frame, not just at the end, so that a head passing the edge for a moment
    // fails too. The limit is 8.4 - (3 + 0.3) = 5.1: the wall's centre less half its width and a
    // margin of 0.3.
    EXPECT_LE(head().transform().position().x, 5.1f + 1e-3f) << "frame " << i;
  }
  auto& right = *wall("RightWall").gameObject()->GetComponent<SideCollider>();
  EXPECT_TRUE(right.bumped);
  EXPECT_NEAR(right.borderPosX, 8.4f - (6 * 0.5f + 0.3f), 1e-4f);
  EXPECT_NEAR(head().transform().position().x, right.borderPosX, 0.01f) << "resting against the wall";
}

}  // namespace
}  // namespace korvane
