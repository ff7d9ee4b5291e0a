/*
 * Loads one language's table when a text is first looked up and translates UI texts through it,
 * with the English text itself as the key. GetLocalizedData reads and checks the file, Data keeps
 * the result, and GetLocalizedText falls back to the text as written. The loaded table is shared
 * by the whole class, so a new Language takes effect only after Unload.
 */
#include "foundation/localized_text.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "foundation/translation_table.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

constexpr std::uintmax_t kLargestTable = 4 << 20;  // far above any UI's texts; a bigger file is a mistake

struct Tables {
  std::optional<std::filesystem::path> folder;  // unset: the game's own
  // Unset means not loaded yet; an empty map means loaded without texts, so a missing or refused
  // file is not tried again on each lookup.
  std::optional<std::unordered_map<std::string, std::string>> data;
  std::set<std::string, std::less<>> untranslated;
};

Tables& T() {
  static Tables t;
  static const bool registered = (Engine::RegisterStaticReset([] {
    LocalizedText::Language = EFIGSLanguage::None;
    T().folder.reset();
    LocalizedText::Unload();
  }), true);
  (void)registered;
  return t;
}

std::filesystem::path TableFolder() {
  return T().folder ? *T().folder : AppInfo::ShareDir() / "data" / "Localization";
}

}  // namespace

std::string_view LanguageName(EFIGSLanguage language) {
  switch (language) {
    case EFIGSLanguage::English: return "English";
    case EFIGSLanguage::French: return "French";
    case EFIGSLanguage::Italian: return "Italian";
    case EFIGSLanguage::German: return "German";
    case EFIGSLanguage::Spanish: return "Spanish";
    case EFIGSLanguage::None: break;
  }
  return "";
}

std::string FormatText(std::string_view pattern, std::string_view value) {
  std::string out;
  out.reserve(pattern.size() + value.size());
  for (size_t i = 0; i < pattern.size();) {
    // Near the end compare sees fewer than three characters and simply fails to match. Inserted
    // values are not scanned again: "{0} of {0}" with "7" gives "7 of 7".
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += value;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

std::unordered_map<std::string, std::string> LocalizedText::GetLocalizedData(std::string_view languageName) {
  // A chosen Language overrides the argument: with French set, a German system still reads
  // French.csv.
  const std::string name(Language != EFIGSLanguage::None ? LanguageName(Language) : languageName);
  const std::filesystem::path file = TableFolder() / (name + ".csv");
  const std::string shown = "Localization/" + name + ".csv";
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(file, ec)) {
    Log::Info("no texts in " + (name.empty() ? std::string("this language") : name) +
              " (no " + file.string() + "): the texts stay in English");
    return {};
  }
  // On an error file_size returns the largest possible value, so a file whose size cannot be read
  // is refused here too.
  if (std::filesystem::file_size(file, ec) > kLargestTable) {
    Log::Error(shown + ": the table is larger than 4 MB; the texts stay in English");
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    Log::Error(shown + ": cannot be read; the texts stay in English");
    return {};
  }
  TranslationTable table = ParseTranslationTable(text.str());
  for (const TableProblem& p : table.skipped)
    Log::Warning(shown + " line " + std::to_string(p.line) + ": " + p.what + "; the row is left out");
  return std::move(table.entries);
}

const std::unordered_map<std::string, std::string>& LocalizedText::Data() {
  if (!T().data) T().data = GetLocalizedData(AppInfo::SystemLanguage());
  return *T().data;
}

std::string LocalizedText::GetLocalizedText(std::string_view defaultText) {
  const auto& data = Data();
  // Without a table nothing is recorded as untranslated, so a game running in plain English logs
  // no warning per text.
  if (data.empty()) return std::string(defaultText);
  if (auto it = data.find(std::string(defaultText)); it != data.end()) return it->second;
  // The set accepts a text only once, which limits the warning to its first lookup.
  if (!defaultText.empty() && T().untranslated.emplace(defaultText).second)
    Log::Warning("no translation for \"" + std::string(defaultText) + "\": it shows as written");
  return std::string(defaultText);
}

// The pattern is translated before the value goes in, so the table's key contains the literal
// "{0}".
std::string LocalizedText::GetLocalizedText(std::string_view defaultText, std::string_view value) {
  return FormatText(GetLocalizedText(defaultText), value);
}

const std::set<std::string, std::less<>>& LocalizedText::Untranslated() { return T().untranslated; }

void LocalizedText::SetTableFolder(std::filesystem::path folder) {
  T().folder = std::move(folder);
  Unload();
}

void LocalizedText::Unload() {
  T().data.reset();
  T().untranslated.clear();
}

// Translates the text found at enabling and remembers the result in shown_. If "Play" became
// "Jouer", the next enabling sees "Jouer" and stops; a text set by other code in between is looked
// up afresh.
void LocalizedText::OnEnable() {
  if (text_.IsMissing()) text_ = gameObject()->GetComponent<Text>();
  Text* text = text_.Get();
  // Its own translation is not looked up again: it is no key, and may even be another one.
  if (!text || text->text().empty() || text->text() == shown_) return;
  shown_ = GetLocalizedText(text->text());
  if (shown_ != text->text()) text->SetText(shown_);
}

}  // namespace korvane
