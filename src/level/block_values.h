#pragma once
// The block value bounds of the level, growing with the snake: cb is the snake's capped ball
// count and f the session's difficulty factor. The session controller's getCurrentMin and
// getCurrentMax are these with its own cb and f.
namespace korvane::BlockValues {

// base + f × (cb / 6), the division truncating: the lower bound grows six times slower.
constexpr int CurrentMin(int base, int cappedBallCount, int difficultyFactor) {
  return base + difficultyFactor * (cappedBallCount / 6);
}
constexpr int CurrentMax(int base, int cappedBallCount, int difficultyFactor) {
  return base + difficultyFactor * cappedBallCount;
}

struct Bounds {
  int lo;
  int hi;
};

// A special block (edge lines, the special column of a barrage, the first barrage) is capped
// near the snake's length so that it can be got through: min(bound, trunc(factor × cb)) + cb.
inline Bounds Special(Bounds ordinary, float factor, int cappedBallCount) {
  int lim = static_cast<int>(factor * static_cast<float>(cappedBallCount));
  return {(ordinary.lo < lim ? ordinary.lo : lim) + cappedBallCount,
          (ordinary.hi < lim ? ordinary.hi : lim) + cappedBallCount};
}

}  // namespace korvane::BlockValues
