#include "platform/core/app_info.h"

#include <SDL.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace korvane::AppInfo {
namespace {

struct DeviceFacts {
  int systemMemoryMb = -1;  // -1: read off the machine
  int graphicsMemoryMb = -1;
  int processorCount = -1;
  int shaderLevel = -1;
};

struct State {
  std::filesystem::path dataPath;
  bool dataPathMade = false;  // the directory was made (or found) for this path
  std::string language;
  int screenWidth = 540;
  int screenHeight = 960;
  DeviceFacts facts;
  std::string lastUrl;
};

State& S() {
  static State s;
  return s;
}

std::filesystem::path DefaultDataPath() {
  if (char* p = SDL_GetPrefPath("", "Korvane")) {
    std::filesystem::path path(p);
    SDL_free(p);
    return path;
  }
  if (const char* home = std::getenv("HOME")) return std::filesystem::path(home) / ".local/share/Korvane";
  return std::filesystem::temp_directory_path() / "Korvane";
}

}  // namespace

const std::filesystem::path& PersistentDataPath() {
  State& s = S();
  if (s.dataPath.empty()) s.dataPath = DefaultDataPath();
  // Once per path: the profile save asks for it every second, and the writers make a directory
  // deleted behind their back again themselves (WriteFileAtomically).
  if (!s.dataPathMade) {
    std::error_code ec;
    std::filesystem::create_directories(s.dataPath, ec);
    s.dataPathMade = !ec;
  }
  return s.dataPath;
}

void SetPersistentDataPath(const std::filesystem::path& path) {
  S().dataPath = path;
  S().dataPathMade = false;
}

std::filesystem::path ExecutableDir() {
  char* base = SDL_GetBasePath();  // reads /proc/self/exe on Linux; needs no SDL_Init
  if (!base) return {};
  std::filesystem::path dir(base);
  SDL_free(base);
  return dir.parent_path();  // SDL ends the folder with a separator
}

std::filesystem::path ShareDirFor(const std::filesystem::path& exeDir) {
  const std::filesystem::path buildTree = exeDir / "share" / "korvane";
  const std::filesystem::path installed = (exeDir.parent_path() / "share" / "korvane").lexically_normal();
  std::error_code ec;
  if (std::filesystem::is_directory(buildTree, ec)) return buildTree;
  return installed;
}

std::filesystem::path ShareDir() {
  static const std::filesystem::path dir = ShareDirFor(ExecutableDir());
  return dir;
}

std::string PackageIdentifier() { return "com.korvane.game"; }
std::string ProductName() { return "Korvane"; }
std::string Version() { return "0.1.0"; }

std::string LanguageNameFromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"en", "English"},    {"fr", "French"},    {"de", "German"},     {"es", "Spanish"},
      {"it", "Italian"},    {"pt", "Portuguese"}, {"ru", "Russian"},   {"ja", "Japanese"},
      {"ko", "Korean"},     {"zh", "Chinese"},   {"nl", "Dutch"},      {"pl", "Polish"},
      {"tr", "Turkish"},    {"sv", "Swedish"},   {"da", "Danish"},     {"fi", "Finnish"},
      {"nb", "Norwegian"},  {"no", "Norwegian"}, {"cs", "Czech"},      {"el", "Greek"},
      {"hu", "Hungarian"},  {"ro", "Romanian"},  {"uk", "Ukrainian"},  {"ar", "Arabic"},
      {"he", "Hebrew"},     {"th", "Thai"},      {"vi", "Vietnamese"}, {"id", "Indonesian"},
  };
  for (auto [c, name] : kNames)
    if (code == c) return name;
  return "English";
}

void SetSystemLanguageOverride(const std::string& language) { S().language = language; }

std::string SystemLanguage() {
  if (!S().language.empty()) return S().language;
  // The system's first preference; SDL asks the platform (and on Linux reads LANGUAGE and the
  // locale variables itself). The variables below are for an SDL that reports nothing.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string first = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    if (!first.empty() && first != "C" && first != "POSIX") return LanguageNameFromLocale(first);
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX") return LanguageNameFromLocale(v);
  }
  return "English";
}

Platform CurrentPlatform() {
#if defined(__ANDROID__)
  return Platform::Android;
#elif defined(__APPLE__)
  return Platform::MacOS;
#elif defined(_WIN32)
  return Platform::Windows;
#elif defined(__linux__)
  return Platform::Linux;
#else
  return Platform::Other;
#endif
}

std::string PlatformName() {
  switch (CurrentPlatform()) {
    case Platform::Linux: return "Linux";
    case Platform::Windows: return "Windows";
    case Platform::MacOS: return "MacOS";
    case Platform::Android: return "Android";
    case Platform::IPhone: return "IPhone";
    case Platform::Other: break;
  }
  return "Other";
}

int ScreenWidth() { return S().screenWidth; }
int ScreenHeight() { return S().screenHeight; }
void SetScreenSize(int width, int height) {
  S().screenWidth = width;
  S().screenHeight = height;
}

int SystemMemoryMegabytes() {
  if (S().facts.systemMemoryMb >= 0) return S().facts.systemMemoryMb;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

// A desktop has no fixed graphics memory figure the game can read; the software and desktop
// renderers are treated as a mid-range phone GPU.
int GraphicsMemoryMegabytes() { return S().facts.graphicsMemoryMb >= 0 ? S().facts.graphicsMemoryMb : 2048; }

int ProcessorCount() {
  if (S().facts.processorCount >= 0) return S().facts.processorCount;
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

int GraphicsShaderLevel() { return S().facts.shaderLevel >= 0 ? S().facts.shaderLevel : 45; }

void SetDeviceFacts(int systemMemoryMb, int graphicsMemoryMb, int processorCount, int shaderLevel) {
  S().facts = {systemMemoryMb, graphicsMemoryMb, processorCount, shaderLevel};
}
void ResetDeviceFacts() { S().facts = {}; }

bool OpenURL(const std::string& url) {
  S().lastUrl = url;
  // Only addresses with a scheme SDL knows are handed on; the text never reaches a shell.
  return SDL_OpenURL(url.c_str()) == 0;
}

const std::string& LastOpenedURL() { return S().lastUrl; }

}  // namespace korvane::AppInfo
