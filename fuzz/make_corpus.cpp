// Writes the seed corpus of the fuzzers: build-asan/fuzz/fuzz_make_corpus fuzz/corpus
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fuzz_save_file.h"
#include "persistence/dotnet_collections.h"
#include "persistence/korvane_player_data.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_writer.h"

namespace {

using namespace korvane;

KorvanePlayerData FullProfile() {
  KorvanePlayerData p;
  p.money = 123456;
  p.NumberOfGamesCounter = 321;
  p.shopValues = std::vector<int32_t>(60);
  for (int32_t i = 0; i < 60; ++i) (*p.shopValues)[static_cast<size_t>(i)] = i % 3 == 0 ? 0 : i;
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
  std::vector<Value> items = {Value::Of(Primitive::Int32(-3)), Value::Null(3), Value::Of(Primitive::Double(2.5)),
                              Value::Ref(m.AddString("text")), Value::Null(300)};
  ObjectIndex grid = m.AddArray(MemberType::Of(PrimitiveType::Int16), {});
  m.objects[grid].lengths = {0, 2};
  m.objects[grid].arrayType = BinaryArrayType::Rectangular;
  items.push_back(Value::Ref(grid));
  items.push_back(Value::Ref(m.AddArray(MemberType::String(), {Value::Ref(m.AddString("a")), Value::Null()})));
  m.root = m.AddArray(MemberType::Object(), items);
  return m;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string SaveInput(fuzz::SaveInput kind, const std::string& body) {
  return std::string(1, static_cast<char>(kind)) + body;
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
  const std::string file = nrbf::WriteMessage(nrbf::StringMessage(Base64Encode(full)));

  Write(dir / "nrbf_reader" / "fresh_profile", fresh);
  Write(dir / "nrbf_reader" / "full_profile", full);
  Write(dir / "nrbf_reader" / "save_file", file);
  Write(dir / "nrbf_reader" / "integrity_digest", nrbf::WriteMessage(nrbf::ByteArrayMessage(Md5(""))));
  Write(dir / "nrbf_reader" / "assorted_records", nrbf::WriteMessage(Assorted()));

  Write(dir / "save_load" / "file_with_its_id", SaveInput(fuzz::SaveInput::FileWithItsId, file));
  Write(dir / "save_load" / "file_with_a_tail", SaveInput(fuzz::SaveInput::FileWithItsId, file + "old tail"));
  Write(dir / "save_load" / "file_with_other_id", SaveInput(fuzz::SaveInput::FileWithOtherId, file));
  Write(dir / "save_load" / "inner_full_profile", SaveInput(fuzz::SaveInput::InnerMessage, full));
  Write(dir / "save_load" / "inner_fresh_profile", SaveInput(fuzz::SaveInput::InnerMessage, fresh));
  return 0;
}
