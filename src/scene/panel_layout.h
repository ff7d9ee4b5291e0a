#pragma once
// The panels over the pages: the offline reward ("WELCOME BACK", the amount in thousands and
// the button that collects it and starts a run), the pause during a run (resume, home) and
// the question before quitting from the menu. Each starts hidden.
namespace korvane {

class MainLoop;
class PausedPanel;
class Transform;
class UIPanel;

UIPanel* BuildMinerPanel(Transform& root, MainLoop& loop);
PausedPanel* BuildPausePanel(Transform& root, MainLoop& loop);
PausedPanel* BuildQuitPanel(Transform& root);

}  // namespace korvane
