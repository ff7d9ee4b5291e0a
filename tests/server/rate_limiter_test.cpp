/*
 * Feeds RateLimiter made-up times instead of the real clock, so that refills are exact and nothing
 * sleeps.
 */
#include "server/rate_limiter.h"

#include <gtest/gtest.h>

namespace korvane::leaderboard {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, AllowsASecondsWorthAtOnceThenRefillsAtTheRate) {
  RateLimiter limiter(10);
  const auto t0 = RateLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.Allow("p", t0)) << i;
  EXPECT_FALSE(limiter.Allow("p", t0));
  EXPECT_TRUE(limiter.Allow("other", t0));  // each key has its own bucket
  // At 10 a second one token takes 100 ms. Half a token is refused here, and the refusal must not
  // lose it, or the call at 100 ms would fail.
  EXPECT_FALSE(limiter.Allow("p", t0 + 50ms));
  EXPECT_TRUE(limiter.Allow("p", t0 + 100ms));
  EXPECT_FALSE(limiter.Allow("p", t0 + 100ms));
  // Idle for long, the bucket is full again but no fuller.
  int allowed = 0;
  for (int i = 0; i < 20; ++i) allowed += limiter.Allow("p", t0 + 60s);
  EXPECT_EQ(allowed, 10);
}

TEST(RateLimiter, AClockReadBeforeAnotherThreadsDoesNotDrainTheBucket) {
  RateLimiter limiter(10);
  const auto t0 = RateLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(limiter.Allow("p", t0));
  // Takes the tenth token. Counting the step back as negative time would leave 0.99 of a token and
  // refuse it.
  EXPECT_TRUE(limiter.Allow("p", t0 - 1ms));
  EXPECT_FALSE(limiter.Allow("p", t0));
}

}  // namespace
}  // namespace korvane::leaderboard
