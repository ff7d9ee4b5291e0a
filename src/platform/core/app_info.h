#pragma once
// Application and device facts the game asks the engine for. The runner may override the
// data directory (--data-dir) and the screen size (--size); everything else is read off
// the machine.
#include <filesystem>
#include <string>

namespace korvane::AppInfo {

// The per-user data directory (save file, preferences). Created on first use.
const std::filesystem::path& PersistentDataPath();
void SetPersistentDataPath(const std::filesystem::path& path);

// The folder that holds the game's read-only files (data/, fonts/): share/korvane beside the
// executable's folder when installed (prefix/bin/korvane reads prefix/share/korvane), or the
// build tree's share/korvane when run from the build tree (build/korvane, build/tests/...).
// When neither exists, the installed location, so that errors name where the files belong.
std::filesystem::path ShareDir();
// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableDir();
// Picks ShareDir() for an executable in `exeDir`: the first of exeDir/share/korvane and
// exeDir/../share/korvane that is a folder.
std::filesystem::path ShareDirFor(const std::filesystem::path& exeDir);

std::string PackageIdentifier();  // "com.korvane.game"
std::string ProductName();        // "Korvane"
std::string Version();

// The system language as an English name ("English", "French", ...); "English" when unknown.
std::string SystemLanguage();
// Maps a locale code such as "fr_FR.UTF-8" or "de" to its language name.
std::string LanguageNameFromLocale(std::string_view locale);
void SetSystemLanguageOverride(const std::string& language);  // "" clears

enum class Platform { Linux, Windows, MacOS, Android, IPhone, Other };
Platform CurrentPlatform();
std::string PlatformName();

int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

int SystemMemoryMegabytes();
int GraphicsMemoryMegabytes();
int ProcessorCount();
// Shader model as a number (45 = model 4.5), as the device tiers compare it.
int GraphicsShaderLevel();
// Device facts the tiers read can be set by tests and by the runner.
void SetDeviceFacts(int systemMemoryMb, int graphicsMemoryMb, int processorCount, int shaderLevel);
void ResetDeviceFacts();

// Opens an address in the system browser; false when nothing could take it.
bool OpenURL(const std::string& url);
// The last address asked for, so that tests and the headless runner can see it.
const std::string& LastOpenedURL();

}  // namespace korvane::AppInfo
