#pragma once
// The leaderboard page: a title, the best players in rows (rank, name, score) and a line with
// the player's own rank and best. It only shows what it is given; the options page loads it.
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/ui_panel.h"

namespace korvane {

class LeaderboardView : public UIPanel {
  KORVANE_COMPONENT(LeaderboardView)
 public:
  struct Row {
    std::string rank, name, score;
    bool own = false;  // the player's own row, marked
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

  // Fills the rows (those beyond the list stay empty) and the player's line.
  void Fill(const std::vector<Row>& rows, const std::string& own, const std::string& board);
  // The name as a row shows it: cut to `characters` (whole UTF-8 characters), the last an ellipsis.
  static std::string Shortened(const std::string& name, size_t characters);
  // Rows shown now (tests).
  int RowsShown() const { return rowsShown_; }

 private:
  int rowsShown_ = 0;
};

}  // namespace korvane
