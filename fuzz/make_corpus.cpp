// Writes the seed corpus of the fuzzers: build-asan/fuzz/fuzz_make_corpus fuzz/corpus
#include <bit>
#include <filesystem>
#include <limits>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/replay_file.h"
#include "session/daily_challenge.h"
#include "fuzz_save_file.h"
#include "persistence/dotnet_collections.h"
#include "persistence/korvane_player_data.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_writer.h"

namespace {

using namespace korvane;

// Starts from the default profile and fills lists, counters and dates, so the message written from
// it has contents where the fresh profile keeps its defaults.
KorvanePlayerData FullProfile() {
  KorvanePlayerData p;
  p.money = 123456;
  p.NumberOfGamesCounter = 321;
  p.shopValues = std::vector<int32_t>(60);
  // Multiples of 3 get 0 and the others their own index: 0, 1, 2, 0, 4, 5, 0 and so on up to 59.
  for (int32_t i = 0; i < 60; ++i) (*p.shopValues)[static_cast<size_t>(i)] = i % 3 == 0 ? 0 : i;
  // Keys are the strings "40" to "45", with the values 0 to 5, so one entry holds zero.
  for (int32_t i = 0; i < 6; ++i) p.RewardedVideosLeft[std::to_string(40 + i)] = i;
  p.ItemsNotified = std::vector<int32_t>{1, 2, 3, 5, 8};
  p.DateOfInstall = DateTime::FromCivil(2023, 3, 4, 5, 6, 7);
  p.LastSessionTime = DateTime::FromCivil(2024, 1, 2, 3, 4, 5, 6789);
  p.TimeSpentInGame = 98765;
  return p;
}

// Some of every record the reader takes, in one message.
nrbf::Message Assorted() {
  using namespace nrbf;
  Message m;
  // The null runs of 3 and 300 lie on either side of 255: NRBF has one null-run record with a
  // one-byte count and another with a four-byte count.
  std::vector<Value> items = {Value::Of(Primitive::Int32(-3)), Value::Null(3), Value::Of(Primitive::Double(2.5)),
                              Value::Ref(m.AddString("text")), Value::Null(300)};
  ObjectIndex grid = m.AddArray(MemberType::Of(PrimitiveType::Int16), {});
  // 0 by 2 makes no elements, which agrees with the empty list the array was added with; a nonzero
  // product would need as many values.
  m.objects[grid].lengths = {0, 2};
  m.objects[grid].arrayType = BinaryArrayType::Rectangular;
  items.push_back(Value::Ref(grid));
  items.push_back(Value::Ref(m.AddArray(MemberType::String(), {Value::Ref(m.AddString("a")), Value::Null()})));
  m.root = m.AddArray(MemberType::Object(), items);
  return m;
}

// Creates the parent directories first, because opening a stream does not. An existing seed of the
// same name is replaced, and binary mode keeps the bytes untranslated.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the selector byte before the body: InnerMessage gives a byte of 3, then the message. The
// enum's values are thus part of the corpus format, and renumbering them changes what existing
// seeds mean.
std::string SaveInput(fuzz::SaveInput kind, const std::string& body) {
  return std::string(1, static_cast<char>(kind)) + body;
}

// Lowest byte first, whatever the host's byte order: 540 is 0x21C and becomes 1C 02 00 00.
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// A replay of the given header, profile files and frame payloads, ended as the recorder ends one.
std::string Replay(const std::string& header, const std::vector<std::pair<std::string, std::string>>& profile,
                   const std::vector<std::string>& frames, bool end = true) {
  std::string out = std::string("KREC") + static_cast<char>(kReplayFormat);
  AppendReplayRecord(out, 'H', header);
  for (const auto& [name, bytes] : profile)
    AppendReplayRecord(out, 'P', U32(static_cast<uint32_t>(name.size())) + name + bytes);
  for (const std::string& f : frames) AppendReplayRecord(out, 'F', f);
  AppendReplayRecord(out, 'C', U32(0) + U32(0) + U32(0) + U32(0));
  // The end record opens with the frame count, 31 for the played run. With `end` false the file
  // stops after the 'C' record, like a run that was killed.
  if (end) AppendReplayRecord(out, 'E', U32(static_cast<uint32_t>(frames.size())) + U32(0) + U32(0) + U32(0));
  return out;
}

// Returns the header JSON, with one field's value replaced when a field is named. The value goes
// in as raw text, so numbers beyond any integer type can be written, and a string would need its
// own quotes.
std::string Header(const std::string& field = "", const std::string& value = "") {
  std::string h = R"({"ads":"unavailable","checkpoint_frames":60,"data_digest":"d","frame_rate":60,"height":960,)"
                  R"("overrides":["SpawnManager.maxBlockValue=20"],"seed":7,"version":"v","width":540})";
  if (field.empty()) return h;
  // The field must be in the text above: otherwise `find` gives npos and `replace` throws
  // std::out_of_range.
  const size_t at = h.find("\"" + field + "\":");
  // The old value ends at the first comma or closing brace, which stays: for "width", just 540 is
  // replaced. A value with a comma inside would be cut short.
  return h.replace(at, h.find_first_of(",}", at) - at, "\"" + field + "\":" + value);
}

// Frame payloads: a time, a size, a pointer, then steps (each unchanged, or moved to `x`).
std::string Frame(float delta, uint32_t steps = 0) {
  // The first byte is a set of flags: 1 for a time, 2 for a size, 4 for a pointer. The step count
  // follows, then one zero byte for each unchanged step, so 65 steps make 74 bytes.
  return "\x01" + U32(std::bit_cast<uint32_t>(delta)) + U32(steps) + std::string(steps, '\0');
}
std::string SizedFrame(uint32_t width, uint32_t height) {
  // Flags 1 and 2 together: the time, then width and height, then a count of no steps.
  return "\x03" + U32(std::bit_cast<uint32_t>(1 / 60.0f)) + U32(width) + U32(height) + U32(0);
}
std::string PointerFrame(float x, bool down) {
  // No time flag, so no time is written. The std::string is needed, since adding a char to a
  // literal would move the pointer instead of appending. The single step moves to x + 5 and 310; a
  // NaN x stays NaN there.
  return std::string("\x04") + (down ? '\x01' : '\0') + U32(std::bit_cast<uint32_t>(x)) +
         U32(std::bit_cast<uint32_t>(300.0f)) + U32(1) + '\x01' + '\x01' + U32(std::bit_cast<uint32_t>(x + 5)) +
         U32(std::bit_cast<uint32_t>(310.0f));
}

void WriteReplaySeeds(const std::filesystem::path& dir, const std::string& saveFile) {
  const std::vector<std::pair<std::string, std::string>> profile = {
      {"Save/PlayerData.slash", saveFile}, {"prefs.json", R"({"BestScore": 12, "PlayerDataMD5": "0"})"}};
  std::vector<std::string> play = {Frame(1 / 60.0f)};
  // The pointer moves from 100 to 390 and is up at frames 0, 7, 14, 21 and 28, so the run holds
  // several separate presses.
  for (int i = 0; i < 30; ++i) play.push_back(PointerFrame(100.0f + 10 * static_cast<float>(i), i % 7 != 0));
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::string good = Replay(Header(), profile, play);
  // Each name becomes a file name. Several values come in pairs around a limit:
  // 18446744073709551615 is the largest unsigned 64-bit number, and the seed beside it is one
  // more. The cut profile ends two bytes after the name "prefs.json".
  const std::pair<const char*, std::string> seeds[] = {
      {"played_run", good},
      {"killed_run", Replay(Header(), profile, play, false)},
      {"window_run", Replay(Header("frame_rate", "0"), {}, {Frame(0.7f), Frame(1.0f), SizedFrame(1080, 1920)})},
      {"frame_time_inf", Replay(Header(), {}, {Frame(inf)})},
      {"frame_time_nan", Replay(Header(), {}, {Frame(nan)})},
      {"frame_time_1e30", Replay(Header(), {}, {Frame(1e30f)})},
      {"frame_time_3.4e38", Replay(Header(), {}, {Frame(3.4e38f)})},
      {"frame_time_zero", Replay(Header(), {}, {Frame(0)})},
      {"frame_100000_wide", Replay(Header(), {}, {SizedFrame(100000, 960)})},
      {"frame_of_65_steps", Replay(Header(), {}, {Frame(0.3f, 65)})},
      {"pointer_nan", Replay(Header(), {}, {PointerFrame(nan, true)})},
      {"width_100000", Replay(Header("width", "100000"), {}, {Frame(0.1f)})},
      {"width_16384", Replay(Header("width", "16384"), {}, {Frame(0.1f)})},
      {"seed_2_64", Replay(Header("seed", "18446744073709551616"), {}, {Frame(0.1f)})},
      {"seed_max", Replay(Header("seed", "18446744073709551615"), {}, {Frame(0.1f)})},
      {"seed_negative", Replay(Header("seed", "-1"), {}, {Frame(0.1f)})},
      {"frame_rate_2_40", Replay(Header("frame_rate", "1099511627776"), {}, {Frame(0.1f)})},
      {"profile_cut", good.substr(0, good.find("prefs.json") + 12)},
      {"profile_named_lock", Replay(Header(), {{".lock", "x"}}, {Frame(0.1f)})},
      {"profile_named_outside", Replay(Header(), {{"../outside", "x"}}, {Frame(0.1f)})},
      {"profile_three_deep", Replay(Header(), {{"Save/a/b", "x"}}, {Frame(0.1f)})},
      {"profile_twice", Replay(Header(), {{"prefs.json", "{}"}, {"prefs.json", "{}"}}, {Frame(0.1f)})},
  };
  for (const auto& [name, bytes] : seeds) Write(dir / "replay_file" / name, bytes);

  // Uploads of challenge runs, for the day and data the run_upload harness checks against.
  const ChallengeDay day{2027, 1, 2};
  // The seed is derived from the same day and digest "d" that the header states, so the three must
  // change together. Inserting at 1 puts the new field right after the opening brace, hence its
  // trailing comma.
  const std::string challenge = Header("seed", std::to_string(ChallengeSeed(day, "d"))).insert(1, R"("challenge":"2027-01-02",)");
  // The large profile file is 409,600 bytes beside a single frame of 0.1 s. The header-only upload
  // writes the five opening bytes anew and copies the first record from `good`, counting 9 bytes
  // of framing beside the header's text.
  const std::pair<const char*, std::string> uploads[] = {
      {"challenge_run", Replay(challenge, profile, play)},
      {"challenge_cut", Replay(challenge, profile, play, false)},
      {"another_day", Replay(Header().insert(1, R"("challenge":"2027-01-01",)"), {}, play)},
      {"no_challenge", good},
      {"profile_past_its_minute", Replay(challenge, {{"Save/big", std::string(400 << 10, 'x')}}, {Frame(0.1f)})},
      {"header_only", std::string("KREC") + static_cast<char>(kReplayFormat) + good.substr(5, 9 + Header().size())},
  };
  for (const auto& [name, bytes] : uploads) Write(dir / "run_upload" / name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_corpus DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string fresh = nrbf::WriteMessage(KorvanePlayerData{}.ToMessage());
  const std::string full = nrbf::WriteMessage(FullProfile().ToMessage());
  // The save file nests one message in another: the profile's bytes become Base64 text, held by a
  // string message.
  const std::string file = nrbf::WriteMessage(nrbf::StringMessage(Base64Encode(full)));

  Write(dir / "nrbf_reader" / "fresh_profile", fresh);
  Write(dir / "nrbf_reader" / "full_profile", full);
  Write(dir / "nrbf_reader" / "save_file", file);
  Write(dir / "nrbf_reader" / "integrity_digest", nrbf::WriteMessage(nrbf::ByteArrayMessage(Md5(""))));
  Write(dir / "nrbf_reader" / "assorted_records", nrbf::WriteMessage(Assorted()));

  Write(dir / "save_load" / "file_with_its_id", SaveInput(fuzz::SaveInput::FileWithItsId, file));
  // The eight extra bytes lie after the end of the message, so the reader meets data beyond it.
  Write(dir / "save_load" / "file_with_a_tail", SaveInput(fuzz::SaveInput::FileWithItsId, file + "old tail"));
  Write(dir / "save_load" / "file_with_other_id", SaveInput(fuzz::SaveInput::FileWithOtherId, file));
  // Inner messages go in bare, since the harness wraps them itself; mutations then reach the
  // profile's records without having to keep the Base64 valid.
  Write(dir / "save_load" / "inner_full_profile", SaveInput(fuzz::SaveInput::InnerMessage, full));
  Write(dir / "save_load" / "inner_fresh_profile", SaveInput(fuzz::SaveInput::InnerMessage, fresh));
  WriteReplaySeeds(dir, file);
  return 0;
}
