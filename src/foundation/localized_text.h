#pragma once
// Texts in the player's language. Every text is written in English in the code, and that
// English text is the key of its translation in the language's table, data/Localization/
// <Language>.csv (see docs/localisation.md). A `LocalizedText` on a UI text translates it
// each time it is enabled; code translates what it shows with `GetLocalizedText`. A text with
// no translation, or a language with no table, shows as authored.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace korvane {

enum class EFIGSLanguage : int32_t { None = 0, English = 1, French = 2, Italian = 3, German = 4, Spanish = 5 };

// "English", "French", ...; "" for None.
std::string_view LanguageName(EFIGSLanguage language);

class LocalizedText : public Component {
  KORVANE_COMPONENT(LocalizedText)
 public:
  // When not None, chooses the table instead of the system language.
  static inline EFIGSLanguage Language = EFIGSLanguage::None;

  // The translation of `defaultText`, or `defaultText` itself.
  static std::string GetLocalizedText(std::string_view defaultText);
  // The translation of a text with a "{0}" in it, with `value` put in its place.
  static std::string GetLocalizedText(std::string_view defaultText, std::string_view value);
  // Reads the table of a language name ("French"); empty when there is none. A row it cannot
  // use is left out, with a log line naming the file, the line and the problem.
  static std::unordered_map<std::string, std::string> GetLocalizedData(std::string_view languageName);
  // The current language's table, loaded on first use and kept for the process.
  static const std::unordered_map<std::string, std::string>& Data();

  // Texts looked up in a loaded table and not found, each logged once.
  static const std::set<std::string, std::less<>>& Untranslated();
  // Where the tables are (the game's data/Localization by default); tests point it elsewhere.
  static void SetTableFolder(std::filesystem::path folder);
  // Forgets the loaded table, so that the next lookup loads it again (tests, --lang).
  static void Unload();

 protected:
  void OnEnable() override;

 private:
  Ref<Text> text_;
  std::string shown_;  // the translation last put on the text
};

// Puts `value` in place of every "{0}" of `pattern`.
std::string FormatText(std::string_view pattern, std::string_view value);

}  // namespace korvane
