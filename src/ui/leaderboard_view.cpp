/*
 * Spreads a list of results over text columns of fixed length, blanking leftover rows so that
 * nothing of an earlier list stays in them.
 */
#include "ui/leaderboard_view.h"

#include "platform/core/game_object.h"

namespace korvane {
namespace {

void Set(const Ref<Text>& text, const std::string& value, Color color) {
  if (Text* t = text.Get()) {
    t->SetText(value);
    t->color = color;
  }
}

}  // namespace

void LeaderboardView::Fill(const std::vector<Row>& rows, const std::string& own, const std::string& board) {
  rowsShown_ = 0;
  // The rank column sets the number of rows: with 10 rank texts, an 11th result is not shown.
  // Shorter name or score columns are skipped by the checks below.
  for (size_t i = 0; i < rankTexts.size(); ++i) {
    const Row* row = i < rows.size() ? &rows[i] : nullptr;
    const Color c = row && row->own ? ownColor : rowColor;
    Set(rankTexts[i], row ? row->rank : "", c);
    if (i < nameTexts.size()) Set(nameTexts[i], row ? row->name : "", c);
    if (i < scoreTexts.size()) Set(scoreTexts[i], row ? row->score : "", c);
    rowsShown_ += row ? 1 : 0;
  }
  Set(ownLine, own, ownColor);
  Set(boardLine, board, rowColor);
  // Follows the list itself, not the count of rows shown.
  if (Text* e = emptyLine.Get()) e->gameObject()->SetActive(rows.empty());
}

}  // namespace korvane
