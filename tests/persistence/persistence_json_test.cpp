/*
 * Checks the JSON views of a profile and of a raw NRBF message. Key order is part of what is
 * checked, so the results are held in ordered_json, which keeps insertion order where plain json
 * would sort the keys.
 */
#include "persistence/persistence_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "nrbf_bytes.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"

namespace korvane {
namespace {

TEST(PersistenceJson, ProfileShowsEveryFieldInOrderWithLocalDates) {
  KorvanePlayerData d;
  d.money = 12;
  d.RewardedVideosLeft["3"] = 1;
  // Only this date is set; DateOfInstall keeps its default and must print as the first day of year
  // 1.
  d.LastSessionTime = DateTime::FromCivil(2024, 5, 1, 13, 45, 7);
  nlohmann::ordered_json j = ProfileToJson(d);
  EXPECT_EQ(j.size(), 18u);
  EXPECT_EQ(j.begin().key(), "IsVibrationOn");
  EXPECT_EQ(j["AudioLayerToggle"].dump(), R"({"Music":true,"Sound":true})");
  EXPECT_EQ(j["money"], 12);
  EXPECT_TRUE(j["shopValues"].is_null());
  EXPECT_EQ(j["RewardedVideosLeft"]["3"], 1);
  EXPECT_EQ(j["DateOfInstall"], "0001-01-01T00:00:00");
  EXPECT_EQ(j["LastSessionTime"], "2024-05-01T13:45:07");
  EXPECT_EQ((--j.end()).key(), "HasPlayerGivenGDPRConsent");
}

TEST(PersistenceJson, RecordsNestInlineRecordsAndShowReferencesAndNullRuns) {
  // The five slots are one string, one reference to it, two nulls and a typed Boolean: 1 + 1 + 2 +
  // 1.
  std::string bytes = test::Bytes()
                          .Header()
                          .U8(16).I32(1).I32(5)
                          .U8(6).I32(2).Text("s")
                          .U8(9).I32(2)
                          .U8(13).U8(2)
                          .U8(8).U8(1).U8(1)
                          .End();
  std::optional<nrbf::Message> m = nrbf::ReadMessage(bytes);
  ASSERT_TRUE(m);
  nlohmann::ordered_json j = MessageToJson(*m);
  EXPECT_EQ(j["rootId"], 1);
  // The string is shown inside the array that contains it, so only the array counts as a record
  // here.
  ASSERT_EQ(j["records"].size(), 1u);
  EXPECT_EQ(j["records"][0].dump(),
            R"({"record":"ArraySingleObject","id":1,"element":"Object","lengths":[5],"items":[)"
            R"({"record":"BinaryObjectString","id":2,"value":"s"},{"ref":2},{"nulls":2},true]})");
}

}  // namespace
}  // namespace korvane
