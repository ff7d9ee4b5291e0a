#pragma once
// The leaderboard page: a title, two tabs (the all-time board and today's challenge), the best
// players in rows (rank, name, score, and on a challenge board a button to watch the run) and a
// line with the player's own rank and best. It only shows what it is given; the options page
// loads it and answers its buttons.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/ui_panel.h"

namespace korvane {

class LeaderboardView : public UIPanel {
  KORVANE_COMPONENT(LeaderboardView)
 public:
  struct Row {
    std::string rank, name, score;
    bool own = false;        // the player's own row, marked
    bool watchable = false;  // its run's replay can be watched: the row shows its button
  };

  // Row texts, top to bottom, as the scene laid them out: rank, name and score of each.
  std::vector<Ref<Text>> rankTexts, nameTexts, scoreTexts;
  // Each row's band, shown under a filled row: a stripe on every other one, gold on the own.
  std::vector<Ref<Image>> rowBands;
  Color stripeColor{1, 1, 1, 0.06f};
  Color ownBandColor{1.0f, 0.80f, 0.26f, 0.22f};
  // Longer names end in an ellipsis at this many characters rather than shrink.
  size_t nameCharacters = 16;
  Ref<Text> ownLine, emptyLine, boardLine;
  Ref<GameObject> header;  // the columns' headings, shown over rows only
  Color rowColor = Color::White();
  Color ownColor{1.0f, 0.80f, 0.26f, 1};
  // Each row's watch button, and what a press of row i asks.
  std::vector<Ref<Button>> watchButtons;
  std::function<void(int row)> onWatch;
  // The tabs: the all-time board and today's challenge; the one shown is lit.
  Ref<Button> allTimeTab, challengeTab;
  Color tabColor{0.30f, 0.24f, 0.52f, 1}, shownTabColor{0.20f, 0.52f, 0.92f, 1};
  std::function<void(bool challenge)> onTab;
  // One line over the player's own: why a run cannot be watched, or that it is on its way.
  Ref<Text> messageLine;

  // Fills the rows (those beyond the list stay empty) and the player's line.
  void Fill(const std::vector<Row>& rows, const std::string& own, const std::string& board);
  // Lights the tab of the board shown.
  void ShowTab(bool challenge);
  // Empty hides the line.
  void ShowMessage(const std::string& text);
  // The name as a row shows it: cut to `characters` (whole UTF-8 characters), the last an ellipsis.
  static std::string Shortened(const std::string& name, size_t characters);
  // Rows shown now (tests).
  int RowsShown() const { return rowsShown_; }
  int WatchButtonsShown() const;

 private:
  int rowsShown_ = 0;
};

}  // namespace korvane
