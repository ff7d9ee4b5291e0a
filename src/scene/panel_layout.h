#pragma once
// The panels over the pages: the offline reward ("WELCOME BACK", the amount in thousands and
// the button that collects it and starts a run), the pause during a run (resume, home) and
// the question before quitting from the menu, and the data-protection notice. Each starts
// hidden (the notice opens at start when asked to, see GDPRPopUpUI).
namespace korvane {

class GDPRPopUpUI;
class MainLoop;
class PausedPanel;
class Transform;
class UIPanel;

UIPanel* BuildMinerPanel(Transform& root, MainLoop& loop);
PausedPanel* BuildPausePanel(Transform& root, MainLoop& loop);
PausedPanel* BuildQuitPanel(Transform& root);
// The data-protection notice: accept, and the privacy policy's link.
GDPRPopUpUI* BuildConsentPanel(Transform& root);

}  // namespace korvane
