#pragma once
// The run's score: block points knocked off during play, shown in the in-run overlay in the
// compact K/M form; the shop and the boards show amounts in full below a million.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace korvane {

class ScoreManager : public Component {
  KORVANE_COMPONENT(ScoreManager)
 public:
  Ref<Text> ScoreText;
  Ref<GameObject> ScoreBacking;  // what keeps the label legible; shown and hidden with it

  // The registered instance; null when none is registered or it has been destroyed.
  static ScoreManager* Instance() { return instance.Get(); }

  int32_t Score() const { return score; }
  // Counts only while playing; the menu's demo and the game-over screen score nothing.
  void AddScore(int num);
  void showScore(bool show);

  // 9,999 · 12K · 1,234K · 12M · 123M, its groups split by the language's separator (a comma
  // in English, a point in German, Italian and Spanish, a space in French).
  static std::string KiloFormat(float num);
  // The wallet, prices and boards: in full below a million (12,535; in German 12.535), then as
  // KiloFormat.
  static std::string FullFormat(int64_t num);
  // Between groups of three digits in the player's language: the one chosen in the game, else
  // the system's as read at the scene's start (ReadSystemLanguage).
  static std::string_view GroupSeparator();
  static void ReadSystemLanguage();

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  int32_t score = 0;
  bool scoreDirty = true;  // the label is written at the first late pass, then on change
  static inline Ref<ScoreManager> instance;
};

}  // namespace korvane
