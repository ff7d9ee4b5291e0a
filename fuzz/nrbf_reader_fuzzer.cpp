// The MS-NRBF reader on arbitrary bytes. Besides not crashing, whatever it accepts must write
// back, read again, and write to the same bytes; and the JSON view and the profile decoder
// must take it.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "persistence/korvane_player_data.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/persistence_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t end = 0;
  std::optional<nrbf::Message> message = nrbf::ReadMessage(bytes, &end);
  if (!message) return 0;
  if (end > size) std::abort();
  std::string written = nrbf::WriteMessage(*message);
  std::optional<nrbf::Message> again = nrbf::ReadMessage(written);
  if (!again || nrbf::WriteMessage(*again) != written) std::abort();
  (void)MessageToJson(*message).dump();
  (void)KorvanePlayerData::FromMessage(*message);
  return 0;
}
