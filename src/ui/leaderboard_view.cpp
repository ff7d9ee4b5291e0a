/*
 * Puts ready-made row strings into the scene's widgets by index: entry i of the list goes to slot
 * i of the texts, bands and watch buttons. Fill rewrites the slots it visits whether or not a row
 * exists for them, so a shorter board leaves nothing of a longer one behind. It ends by clearing
 * the message line, so a message meant to stand beside a new board has to be shown after Fill.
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

// The scan stops at the first character too many. "abcdef" at 4 sets cut to 3 when the fourth
// character starts, and the fifth returns "abc" plus the ellipsis, four characters in all; "abcd"
// is returned whole.
std::string LeaderboardView::Shortened(const std::string& name, size_t characters) {
  if (characters == 0) return "";
  // Where each character starts: a byte that is not a UTF-8 continuation.
  size_t count = 0, cut = name.size();
  for (size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (count == characters - 1) cut = i;
    if (++count > characters) return name.substr(0, cut) + "\u2026";
  }
  return name;
}

void LeaderboardView::Fill(const std::vector<Row>& rows, const std::string& own, const std::string& board) {
  rowsShown_ = 0;
  // The rank texts set how many rows fit: entries past them are dropped, and a shorter list of
  // another column just leaves that column out.
  for (size_t i = 0; i < rankTexts.size(); ++i) {
    const Row* row = i < rows.size() ? &rows[i] : nullptr;
    const Color c = row && row->own ? ownColor : rowColor;
    Set(rankTexts[i], row ? row->rank : "", c);
    if (i < nameTexts.size()) Set(nameTexts[i], row ? Shortened(row->name, nameCharacters) : "", c);
    if (i < rowBands.size())
      if (Image* band = rowBands[i].Get()) {
        // The own band wins over the stripe; otherwise rows 0, 2, 4 are striped and odd ones
        // clear.
        band->color = row && row->own ? ownBandColor : i % 2 == 0 ? stripeColor : Color::Clear();
        band->gameObject()->SetActive(row != nullptr);
      }
    if (i < scoreTexts.size()) Set(scoreTexts[i], row ? row->score : "", c);
    if (i < watchButtons.size())
      if (Button* watch = watchButtons[i].Get()) watch->gameObject()->SetActive(row && row->watchable);
    rowsShown_ += row ? 1 : 0;
  }
  Set(ownLine, own, ownColor);
  Set(boardLine, board, rowColor);
  if (Text* e = emptyLine.Get()) e->gameObject()->SetActive(rows.empty());
  if (GameObject* h = header.Get()) h->SetActive(!rows.empty());
  ShowMessage("");
}

void LeaderboardView::ShowTab(bool challenge) {
  const std::pair<const Ref<Button>*, bool> tabs[] = {{&allTimeTab, !challenge}, {&challengeTab, challenge}};
  for (const auto& [tab, shown] : tabs)
    if (Button* b = tab->Get())
      if (auto* face = b->gameObject()->GetComponent<Image>()) face->color = shown ? shownTabColor : tabColor;
}

void LeaderboardView::ShowMessage(const std::string& text) {
  if (Text* line = messageLine.Get()) {
    line->SetText(text);
    line->gameObject()->SetActive(!text.empty());
  }
}

int LeaderboardView::WatchButtonsShown() const {
  int shown = 0;
  for (const Ref<Button>& b : watchButtons) shown += b && b->gameObject()->activeSelf() ? 1 : 0;
  return shown;
}

}  // namespace korvane
