// Tweens through getters and setters: numbers, vectors, colours, opacity and text.
#include <string>

#include "platform/tween/tween_fixture.h"

namespace korvane {
namespace {

using ValueTweensTest = TweenTest;

TEST_F(ValueTweensTest, AnIntegerFieldRoundsToTheNearest) {
  Tweens::Field(*holder, holder->count, 10, 1).SetEase(Ease::Linear);
  // The path is 1.25 per step, with halves going up: 2.5 gives 3 and 7.5 gives 8, where cutting
  // off would give 2 and 7. Steps of 0.125 s are exact in binary, so the halves are met exactly.
  const int expected[] = {1, 3, 4, 5, 6, 8, 9, 10};  // 1.25, 2.5, 3.75, ... rounded
  for (int e : expected) {
    Frames(1, 0.125f);
    EXPECT_EQ(holder->count, e);
  }
}

TEST_F(ValueTweensTest, VectorsAndColoursInterpolateAndRelativeEndsAddToTheStart) {
  Vector3 v{1, 2, 3};
  Color c{1, 0, 0, 1};
  // Relative makes the end the start plus this vector, (2, 3, 4), so y is 2.5 half way. The colour
  // below has an absolute end.
  Tweens::To([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3{1, 1, 1}, 1).SetRelative().SetEase(Ease::Linear);
  Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color{0, 0, 1, 0.5f}, 1).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(v.y, 2.5f, 1e-4f);
  EXPECT_NEAR(c.r, 0.5f, 1e-4f);
  EXPECT_NEAR(c.b, 0.5f, 1e-4f);
  Frames(30);
  EXPECT_EQ(v, (Vector3{2, 3, 4}));
  EXPECT_EQ(c, (Color{0, 0, 1, 0.5f}));
}

TEST_F(ValueTweensTest, AFadeChangesOnlyTheAlpha) {
  Color c{0.2f, 0.4f, 0.6f, 1};
  Tweens::Fade([&] { return c; }, [&](Color x) { c = x; }, 0, 1).SetEase(Ease::Linear);
  Frames(30);
  // The fade has to read the current colour at each update and replace its alpha alone; a colour
  // kept from the start would bring back the red of 0.2.
  c.r = 0.9f;  // someone else recolours it meanwhile
  Frames(30);
  EXPECT_EQ(c, (Color{0.9f, 0.4f, 0.6f, 0}));
}

TEST_F(ValueTweensTest, ATextTweenRevealsTheNewTextFromTheLeft) {
  std::string text = "1200";
  std::string seen;
  Tweens::Text([&] { return text; }, [&](const std::string& s) { text = s; }, "3456", 1)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { seen += text + " "; });
  // Each quarter of the time reveals one more of the four new characters, and the old ones stay to
  // the right.
  Frames(4, 0.25f);
  EXPECT_EQ(seen, "3200 3400 3450 3456 ");
}

// The number of characters shown is t times the length of the new text, rounded down, with tags
// not counted: 0.67 × 3 gives 2 and 0.5 × 5 gives 2. The same number of old characters is dropped
// from the left, and the rest of the old text follows.
TEST(RevealTextTest, ReplacesCharactersNotBytesAndNeverCutsATag) {
  struct Case {
    const char* from;
    const char* to;
    float t;
    const char* expected;
  } cases[] = {
      {"abc", "xyz", 0, "abc"},
      {"abc", "xyz", 1, "xyz"},
      {"abc", "xyz", 0.67f, "xyc"},
      {"", "hello", 0.5f, "he"},
      {"long old text", "new", 0.34f, "nong old text"},
      {"ab", "\xc3\xa9\xc3\xa8", 0.5f, "\xc3\xa9" "b"},            // é replaces a whole
      {"12", "<b>34</b>", 0.5f, "<b>32"},                           // the tag comes with the 3
      {"12", "<b>34</b>", 1, "<b>34</b>"},
      {"<i>12</i>", "34", 0.5f, "32</i>"},
      {"1 < 2", "3 < 4", 0.6f, "3 < 2"},  // a lone < is a character
  };
  // Shared by all cases, so RevealText must replace what the string held before.
  std::string out;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    RevealText(c.from, c.to, c.t, out);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace korvane
