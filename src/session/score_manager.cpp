/*
 * Counts the run's score and turns amounts into text. AddScore only raises the number and marks it
 * dirty; LateUpdate writes the label, so several hits in one frame cost one text change. The
 * static formatters keep no score and serve other screens too; they share the group separator,
 * which comes from the chosen language or from the system's as last read in Awake.
 */
#include "session/score_manager.h"

#include <cmath>
#include <cstdint>

#include "foundation/localized_text.h"
#include "foundation/saturating.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

// "#,0": a whole number (halves away from zero) with the language's separator between groups
// of three digits.
std::string Grouped(double value) {
  const std::string_view separator = ScoreManager::GroupSeparator();
  long long n = std::llround(value);
  bool negative = n < 0;
  // Negated as unsigned, because the lowest long long has no positive counterpart.
  unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out.push_back('-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: 12535 gets one at i = 2,
    // giving 12,535. The test on i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.append(separator);
    out.push_back(digits[i]);
  }
  return out;
}

// "0.#" of a value that is already whole: its digits without separators.
std::string Plain(float value) { return std::to_string(std::llround(static_cast<double>(value))); }

// The views point at string literals, so callers may keep them.
std::string_view SeparatorOf(std::string_view language) {
  if (language == "German" || language == "Italian" || language == "Spanish") return ".";
  if (language == "French") return "\u00A0";  // a space that never breaks the number
  return ",";
}

// The system language's, read at each scene's start (asking the system costs too much for
// every score change); a new engine starts from English's.
std::string_view& SystemSeparator() {
  static std::string_view separator = ",";
  // The static makes the registration happen once, at the first call.
  static const bool reset = (Engine::RegisterStaticReset([] { separator = ","; }), true);
  (void)reset;
  return separator;
}

}  // namespace

std::string_view ScoreManager::GroupSeparator() {
  if (LocalizedText::Language != EFIGSLanguage::None) return SeparatorOf(LanguageName(LocalizedText::Language));
  return SystemSeparator();
}

void ScoreManager::ReadSystemLanguage() { SystemSeparator() = SeparatorOf(AppInfo::SystemLanguage()); }

std::string ScoreManager::FullFormat(int64_t num) {
  // Both bounds are exclusive: 999,999 stays in full, while 1,000,000 becomes 1,000K.
  if (num > -1000000 && num < 1000000) return Grouped(static_cast<double>(num));
  return KiloFormat(static_cast<float>(num));
}

std::string ScoreManager::KiloFormat(float num) {
  // Amounts are cut, not rounded: 19,999 gives 19K and 12,999,999 gives 12M. Below 10,000,
  // negative numbers included, the number is written in full.
  if (num >= 100000000.0f) return Grouped(static_cast<double>(std::floor(num / 1000000.0f))) + "M";
  if (num >= 10000000.0f) return Plain(std::floor(num / 1000000.0f)) + "M";
  if (num >= 100000.0f) return Grouped(static_cast<double>(std::floor(num / 1000.0f))) + "K";
  if (num >= 10000.0f) return Plain(std::floor(num / 1000.0f)) + "K";
  return Grouped(static_cast<double>(num));
}

void ScoreManager::Awake() {
  if (instance.IsMissing()) instance = this;
  ReadSystemLanguage();
}

void ScoreManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void ScoreManager::AddScore(int num) {
  if (MainLoop::CurrentState() != GameState::Playing) return;
  // Stops at the integer's limit, so a huge score can't wrap to a negative one.
  score = SaturatingAdd(score, num);
  scoreDirty = true;
}

void ScoreManager::showScore(bool show) {
  if (Text* text = ScoreText.Get()) text->gameObject()->SetActive(show);
  if (GameObject* backing = ScoreBacking.Get()) backing->SetActive(show);
}

void ScoreManager::LateUpdate() {
  if (!scoreDirty) return;
  if (Text* text = ScoreText.Get()) text->SetText(KiloFormat(static_cast<float>(score)));
  scoreDirty = false;
}

}  // namespace korvane
