// The celebration particles on the real scene: copies placed at a screen point under the
// camera, coloured and timed as asked or left as authored, the bottom fountain, the confetti
// of the game-over screen, and every copy gone once it has played.
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"

#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/render/particle_system.h"
#include "scene/scene_fixture.h"
#include "ui/ui_particule_vfx.h"

namespace korvane {
namespace {

// These components are 152/255 here and 235/255 and 4/255 in the yellow below. The mega
// celebration's third and fourth bursts are compared with the same two constants, so a change here
// has to match the colours the game plays.
constexpr Color kOrange{1, 0.59607846f, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};

class CelebrationTest : public SceneFixture {
 protected:
  // Set in the constructor so that it is in place before a test calls Build(): with no level in
  // the scene, no block can end or score a run during the long stretches of frames.
  CelebrationTest() { parts.level = false; }
  // The played copies under a parent, in the order they were made.
  std::vector<GameObject*> Copies(const Ref<GameObject>& parent) {
    // A copy that has played out is switched off but stays a child of its parent, so the
    // activeSelf check is what lets an empty result mean that everything has finished.
    std::vector<GameObject*> out;
    for (GameObject* child : parent->transform().children())
      if (child->activeSelf() && child->GetComponent<UIParticuleVFX>()) out.push_back(child);
    return out;
  }
  std::vector<ParticleSystem*> Systems(GameObject& o) {
    std::vector<ParticleSystem*> out;
    // The true asks for inactive objects too: the template stays switched off, and its systems are
    // read through this same helper to compare with those of a copy.
    o.GetComponentsInChildren(out, true);
    return out;
  }
};

TEST_F(CelebrationTest, ACopyGoesWhereTheScreenPointLiesColouredAndTimedOrAsAuthored) {
  Build();
  const std::vector<ParticleSystem*> authored = Systems(*loop().CellebrationVFX);
  ASSERT_GE(authored.size(), 2u) << "a burst and its child's sparks";
  // White with a forced duration of zero or less leaves the authored colour. White with 2.5 s does
  // not: the last case expects a plain white start colour, so white alone does not mean "as
  // authored".
  struct Case {
    Color color;
    float forcedDuration;
    bool asAuthored;
  } const cases[] = {{Color::White(), -1, true}, {Color::White(), 0, true}, {kOrange, -1, false}, {kYellow, 2.5f, false},
                     {Color::White(), 2.5f, false}};
  const Vector2 screen{270, 1500};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour r " << c.color.r << " b " << c.color.b << ", forced " << c.forcedDuration);
    loop().playCelebrationFx(screen, c.color, c.forcedDuration);
    // No frame passes between the cases, so the copies of earlier cases are still active beside
    // the new one; the newest is the last in the list.
    const std::vector<GameObject*> copies = Copies(loop().Camera_CellebrationVFX);
    ASSERT_FALSE(copies.empty());
    GameObject& copy = *copies.back();
    // Worked out with no frame run since the burst was placed, so the camera is still where it
    // was. Only x and y are compared; the depth of the copy is left open.
    const Vector3 expected = loop().mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    EXPECT_NEAR(copy.transform().position().x, expected.x, 1e-4f);
    EXPECT_NEAR(copy.transform().position().y, expected.y, 1e-4f);
    const std::vector<ParticleSystem*> played = Systems(copy);
    ASSERT_EQ(played.size(), authored.size());
    // Systems are matched by index, which holds because both lists come from the same walk over a
    // template and its copy. The child's sparks must be changed along with the main burst.
    for (size_t i = 0; i < played.size(); ++i) {
      const ParticleSystem::MainModule& got = played[i]->main;
      const ParticleSystem::MainModule& was = authored[i]->main;
      EXPECT_TRUE(played[i]->isPlaying()) << i;
      if (c.asAuthored) {
        EXPECT_EQ(got.startColor.mode, was.startColor.mode) << i;
        EXPECT_EQ(got.startColor.colorMin, was.startColor.colorMin) << i;
        EXPECT_EQ(got.startColor.colorMax, was.startColor.colorMax) << i;
      } else {
        EXPECT_EQ(got.startColor.mode, MinMaxColor::Mode::Color) << i;
        EXPECT_EQ(got.startColor.color(), c.color) << i;
      }
      if (c.forcedDuration > 0) {
        EXPECT_EQ(got.duration, c.forcedDuration) << i;
        // Lifetime is a range, so both ends must equal the forced value; checking one alone would
        // let a random spread through.
        EXPECT_EQ(got.startLifetime.min, c.forcedDuration) << i;
        EXPECT_EQ(got.startLifetime.max, c.forcedDuration) << i;
      } else {
        EXPECT_EQ(got.duration, was.duration) << i;
        EXPECT_EQ(got.startLifetime.max, was.startLifetime.max) << i;
      }
    }
  }
  // The template is never played itself, and every copy takes itself away once played out:
  // the longest was forced to 2.5 s of emission and 2.5 s of life.
  EXPECT_FALSE(loop().CellebrationVFX->activeSelf());
  // 330 frames are 5.5 s at 60 a second, which leaves half a second beyond the 5 s the longest
  // copy can take.
  Frame(60 * 5 + 30);
  EXPECT_TRUE(Copies(loop().Camera_CellebrationVFX).empty());
}

// A copy that has played out is switched off and kept; the next celebration plays it again,
// started afresh from the template: neither the colour nor the timing asked of it before stays.
TEST_F(CelebrationTest, APlayedOutCopyPlaysAgainAsAuthored) {
  Build();
  const std::vector<ParticleSystem*> authored = Systems(*loop().CellebrationVFX);
  // Counted before the first play, so the comparison further down rules out a new copy from either
  // play, not just from the second.
  const int children = loop().Camera_CellebrationVFX->transform().childCount();
  loop().playCelebrationFx({270, 1500}, kOrange, 0.5f);
  ASSERT_EQ(Copies(loop().Camera_CellebrationVFX).size(), 1u);
  // Forced to 0.5 s of emission and 0.5 s of life, the copy is done after about 1 s; 180 frames
  // give it 3 s.
  Frame(60 * 3);
  ASSERT_TRUE(Copies(loop().Camera_CellebrationVFX).empty()) << "played out";
  loop().playCelebrationFx({270, 1500}, Color::White(), -1);
  const std::vector<GameObject*> again = Copies(loop().Camera_CellebrationVFX);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(loop().Camera_CellebrationVFX->transform().childCount(), children) << "no copy was made in play";
  const std::vector<ParticleSystem*> played = Systems(*again.front());
  ASSERT_EQ(played.size(), authored.size());
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_TRUE(played[i]->isPlaying()) << i;
    // Read before any frame runs, so a particle found here could only be a leftover.
    EXPECT_EQ(played[i]->particleCount(), 0) << i << ": nothing left from the last play";
    EXPECT_EQ(played[i]->main.startColor.mode, authored[i]->main.startColor.mode) << i;
    EXPECT_EQ(played[i]->main.startColor.colorMin, authored[i]->main.startColor.colorMin) << i;
    EXPECT_EQ(played[i]->main.duration, authored[i]->main.duration) << i;
    EXPECT_EQ(played[i]->main.startLifetime.max, authored[i]->main.startLifetime.max) << i;
  }
  Frame(30);
  EXPECT_GT(played.front()->particleCount(), 0) << "it bursts again";
}

TEST_F(CelebrationTest, TheMegaCelebrationIsFourBurstsWhiteWhiteOrangeYellowAndTheTapOneFollowsThePointer) {
  Build();
  loop().playMegaCelebrationFx({540, 960});
  const std::vector<GameObject*> copies = Copies(loop().Camera_CellebrationVFX);
  ASSERT_EQ(copies.size(), 4u);
  // Taken from the template's own system; the first two bursts must still carry its lower colour,
  // while the last two have theirs replaced.
  const MinMaxColor authored = loop().CellebrationVFX->GetComponent<ParticleSystem>()->main.startColor;
  EXPECT_EQ(copies[0]->GetComponent<ParticleSystem>()->main.startColor.colorMin, authored.colorMin);
  EXPECT_EQ(copies[1]->GetComponent<ParticleSystem>()->main.startColor.colorMin, authored.colorMin);
  EXPECT_EQ(copies[2]->GetComponent<ParticleSystem>()->main.startColor.color(), kOrange);
  EXPECT_EQ(copies[3]->GetComponent<ParticleSystem>()->main.startColor.color(), kYellow);

  // The tap burst is given only a colour, so the pointer must be placed first; the same 810, 400
  // is then used for the expected point.
  Input::SetPointer(true, 810, 400);
  Frame();
  loop().playCelebrationFxOnTapPosition(kOrange);
  GameObject& tap = *Copies(loop().Camera_CellebrationVFX).back();
  const Vector3 expected = loop().mainCamera->ScreenToWorldPoint({810, 400, 0});
  EXPECT_NEAR(tap.transform().position().x, expected.x, 1e-4f);
  EXPECT_NEAR(tap.transform().position().y, expected.y, 1e-4f);
  EXPECT_EQ(tap.GetComponent<ParticleSystem>()->main.startColor.color(), kOrange);
}

TEST_F(CelebrationTest, TheBottomFountainPlaysUnderItsParentAndGoesWhenItHasPlayed) {
  Build();
  loop().playBottomVFX();
  ASSERT_EQ(Copies(loop().Parent_BottomVFX).size(), 1u);
  Frame(30);
  EXPECT_GT(Copies(loop().Parent_BottomVFX).front()->GetComponent<ParticleSystem>()->particleCount(), 0);
  // With the 30 frames above, this gives the fountain 4.5 s in all to play out.
  Frame(60 * 4);
  EXPECT_TRUE(Copies(loop().Parent_BottomVFX).empty());
  EXPECT_FALSE(loop().BottomVFX->activeSelf()) << "the template stays switched off";
}

TEST_F(CelebrationTest, ConfettiFallsOverTheGameOverScreenAndStopsWhenARunStarts) {
  Build();
  ParticleSystem& confetti = *loop().Confetti;
  EXPECT_FALSE(confetti.isPlaying());
  loop().StartGame();
  loop().StartGameOverScreen();
  // The cast cuts off part of a frame, and the extra one makes up for it: a pause of 1.21 s is
  // 72.6 frames, cut to 72, then 73.
  Frame(static_cast<int>(loop().deathPauseSeconds * 60) + 1);  // it falls as the screen appears
  EXPECT_TRUE(confetti.isPlaying());
  Frame(60);
  EXPECT_GT(confetti.particleCount(), 0);
  loop().StartGame();
  EXPECT_FALSE(confetti.isPlaying());
}

// A revive resumes the run at once: what fell over the game-over screen goes with it.
TEST_F(CelebrationTest, ARevivesConfettiIsGoneAtOnce) {
  Build();
  ParticleSystem& confetti = *loop().Confetti;
  loop().StartGame();
  loop().StartGameOverScreen();
  Frame(static_cast<int>(loop().deathPauseSeconds * 60) + 60);
  ASSERT_GT(confetti.particleCount(), 0);
  // No frame runs between the revive and the checks, so both the stop and the clearing must happen
  // inside this call. Stopping alone would leave the fallen particles counted.
  loop().reviveNow(false);
  EXPECT_FALSE(confetti.isPlaying());
  EXPECT_EQ(confetti.particleCount(), 0);
}

// The options page's confetti falls on a screen canvas drawn over the pages, not under them.
TEST_F(CelebrationTest, TheOptionsConfettiFallsOverThePages) {
  Build();
  ParticleSystem& confetti = *loop().PageConfetti;
  const Canvas* over = confetti.gameObject()->GetComponentInParent<Canvas>();
  const Canvas* pages = loop().StartGameUI->GetComponentInParent<Canvas>();
  ASSERT_NE(over, nullptr);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(over->renderMode, Canvas::RenderMode::ScreenSpaceOverlay);
  // The canvas with the higher sorting order is drawn later, hence on top.
  EXPECT_GT(over->sortingOrder, pages->sortingOrder);
  loop().showOptionPage();
  Frame(60);
  EXPECT_TRUE(confetti.isPlaying());
  EXPECT_GT(confetti.particleCount(), 0);
  EXPECT_FALSE(loop().Confetti->isPlaying()) << "the field's confetti would fall under the page";
}

}  // namespace
}  // namespace korvane
