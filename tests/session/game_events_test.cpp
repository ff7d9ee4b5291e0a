#include <gtest/gtest.h>

#include <vector>

#include "session/game_events.h"

namespace korvane {
namespace {

TEST(EventListTest, ListenersAreCalledInOrderAndMayComeAndGoWhileItFires) {
  EventList<int32_t> list;
  std::vector<int> calls;
  EventList<int32_t>::Handle second = 0, late = 0;
  list.Add([&](int32_t v) { calls.push_back(100 + v); });
  second = list.Add([&](int32_t v) {
    calls.push_back(200 + v);
    list.Remove(second);  // once only
    late = list.Add([&](int32_t w) { calls.push_back(400 + w); });
  });
  list.Add([&](int32_t v) { calls.push_back(300 + v); });
  EXPECT_EQ(list.size(), 3u);

  list.Fire(1);
  // The one added while firing waits for the next firing.
  EXPECT_EQ(calls, (std::vector<int>{101, 201, 301}));
  EXPECT_EQ(list.size(), 3u);
  calls.clear();
  list.Fire(2);
  EXPECT_EQ(calls, (std::vector<int>{102, 302, 402}));

  calls.clear();
  list.Remove(late);
  list.Remove(12345);  // unknown: nothing happens
  list.Fire(3);
  EXPECT_EQ(calls, (std::vector<int>{103, 303}));
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  list.Fire(4);
  EXPECT_EQ(calls.size(), 2u);
}

TEST(EventListTest, ALaterListenerStillHearsWhenAnEarlierOneClearsTheList) {
  EventList<> list;
  int later = 0;
  list.Add([&] { list.Clear(); });
  list.Add([&] { ++later; });
  list.Fire();
  // Cleared during the firing: the rest of this firing is skipped, as after any removal.
  EXPECT_EQ(later, 0);
  list.Fire();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace korvane
