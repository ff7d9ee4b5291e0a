#include "platform/audio/clip_cache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/audio/fluid_setup.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"

namespace korvane {
namespace {

constexpr char kMagic[4] = {'K', 'C', 'L', 'P'};
constexpr uint32_t kFormat = 1;

struct Key {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a 64 over everything the samples come from
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  // A file by its name, size and modification time: a SoundFont is megabytes to read, and a
  // new build or a new font changes them.
  void File(const std::filesystem::path& path) {
    std::error_code ec;
    Text(path.string());
    Value(static_cast<uint64_t>(std::filesystem::file_size(path, ec)));
    Value(static_cast<int64_t>(std::filesystem::last_write_time(path, ec).time_since_epoch().count()));
  }
};

uint64_t KeyOf(std::span<const WrittenClip> clips) {
  Key key;
  std::error_code ec;
  // This build of the game: the renderer's code is part of what the samples are.
  key.File(std::filesystem::read_symlink("/proc/self/exe", ec));
  key.File(SoundFontFile());
  for (const WrittenClip& clip : clips) {
    key.Text(clip.name);
    key.Value(clip.seconds);
    key.Value(clip.loop);
    key.Value(clip.notes.size());
    for (const WrittenNote& n : clip.notes) {
      key.Value(n.atSeconds);
      key.Value(n.program);
      key.Value(n.note);
      key.Value(n.velocity);
      key.Value(n.lengthSeconds);
    }
  }
  return key.hash;
}

std::filesystem::path CacheFile() { return AppInfo::PersistentDataPath() / "clips.cache"; }

// Reads the clips when the file holds exactly `count` of them under `key`; false otherwise.
bool Read(uint64_t key, size_t count, std::vector<std::vector<float>>& out) {
  std::string bytes;
  if (AppInfo::PersistentDataPath().empty() || !ReadWholeFile(CacheFile(), bytes)) return false;
  size_t at = 0;
  auto take = [&](void* to, size_t size) {
    if (bytes.size() - at < size) return false;
    std::memcpy(to, bytes.data() + at, size);
    at += size;
    return true;
  };
  char magic[4];
  uint32_t format = 0;
  uint64_t fileKey = 0;
  uint64_t fileCount = 0;
  if (!take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !take(&format, 4) || format != kFormat ||
      !take(&fileKey, 8) || fileKey != key || !take(&fileCount, 8) || fileCount != count)
    return false;
  out.assign(count, {});
  for (std::vector<float>& samples : out) {
    uint64_t frames = 0;
    if (!take(&frames, 8) || frames > (bytes.size() - at) / sizeof(float)) return false;
    samples.resize(frames);
    take(samples.data(), frames * sizeof(float));
    for (float v : samples)
      if (!(std::fabs(v) <= 1.0f)) return false;  // not what the renderer makes: made again
  }
  return at == bytes.size();
}

void Write(uint64_t key, const std::vector<std::vector<float>>& clips) {
  if (AppInfo::PersistentDataPath().empty()) return;
  std::string bytes(kMagic, 4);
  auto put = [&](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  const uint64_t count = clips.size();
  put(&kFormat, 4);
  put(&key, 8);
  put(&count, 8);
  for (const std::vector<float>& samples : clips) {
    const uint64_t frames = samples.size();
    put(&frames, 8);
    put(samples.data(), frames * sizeof(float));
  }
  WriteFileAtomically(CacheFile(), bytes);  // a cache: a failed write only costs the next start
}

}  // namespace

std::vector<std::vector<float>> RenderClips(std::span<const WrittenClip> clips) {
  const uint64_t key = KeyOf(clips);
  std::vector<std::vector<float>> out;
  if (Read(key, clips.size(), out)) return out;
  out.clear();
  NoteRenderer renderer;
  for (const WrittenClip& clip : clips) out.push_back(renderer.Render(clip.notes, clip.seconds, clip.loop));
  if (renderer.ready()) Write(key, out);
  return out;
}

}  // namespace korvane
