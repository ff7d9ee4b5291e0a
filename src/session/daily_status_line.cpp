#include "session/daily_status_line.h"

#include "services/game_services.h"
#include "session/daily_run.h"

namespace korvane {

void DailyStatusLine::OnEnable() { shown_ = -1; }

void DailyStatusLine::Update() {
  // The menu asks for today's standing once the silent sign-in has come through.
  if (where == Where::Menu && !asked_ && GameServices::SignedIn()) {
    asked_ = true;
    DailyRun::LoadToday();
  }
  if (shown_ == DailyRun::version) return;
  shown_ = DailyRun::version;
  if (Text* t = line.Get()) t->SetText(where == Where::Menu ? DailyRun::MenuLine() : DailyRun::GameOverLine());
}

}  // namespace korvane
