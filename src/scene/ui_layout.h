#pragma once
// The UI canvas of the scene "main" and its pages: the start screen (title, tap-to-play
// prompt, best-score badge and the full-screen tap area that starts a run), the in-run
// overlay with the score, the game-over screen (counted-up score, best score, "new best",
// the coins paid, the revive row and the continue control), and the panels over them (the
// offline reward, the pause, the quit question). Laid out on a 1080 × 1920 reference canvas for phones held upright.
namespace korvane {

class BackNavigation;
class Button;
class CanvasScaler;
class GameObject;
class MainLoop;
class PressTrigger;
class ScoreManager;

struct UiLayout {
  GameObject* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  PressTrigger* tapToPlay = nullptr;  // starts a run, from the menu only
  Button* continueButton = nullptr;   // ends the session from the game-over screen
  BackNavigation* back = nullptr;     // the back key's steps
};

// The canvas scaler's settings for a screen: phones match a 1080-wide reference by width;
// wider screens (less than 1.4 times taller than wide) show the UI 1.5 times larger, as the
// camera shows the world 1.5 times wider there.
void ConfigureCanvasScaler(CanvasScaler& scaler, int screenWidth, int screenHeight);

// Builds the canvas and its pages and hands the controller and the score their references.
UiLayout BuildUiLayout(MainLoop& loop, ScoreManager& score);

}  // namespace korvane
