#pragma once
// JSON views for people: the profile with every field, and an MS-NRBF message as its records.
#include <nlohmann/json_fwd.hpp>

#include "persistence/korvane_player_data.h"
#include "persistence/nrbf_message.h"

namespace korvane {

// Fields in declaration order; dates as local ISO-8601 text; absent lists as null.
nlohmann::ordered_json ProfileToJson(const KorvanePlayerData& profile);

// The records in stream order: kind, id, class name and library, members with their declared
// types and values, array items. Records written inside another appear there, references as
// {"ref": id}, null runs as {"nulls": n}.
nlohmann::ordered_json MessageToJson(const nrbf::Message& message);

}  // namespace korvane
