#pragma once
// The options page and the pages of the game service, laid out on the 1080 × 1920 reference
// canvas: the switches, the rating, the links, the studio logo and the leaderboard button; the
// leaderboard (the best 50 in two columns and the player's own line); the sign-in (a name to
// choose). And the button of the menu that opens the options page.
namespace korvane {

class MainLoop;
class OptionsUI;
class Transform;

// Builds the three pages, hidden, and hands the controller the options page.
OptionsUI* BuildOptionPages(Transform& root, MainLoop& loop);
// The round settings button in the start screen's top corner.
// What the sound and music switches change in the audio: the layers' mute and the chime.
void ConnectOptionsAudio(OptionsUI& options);

}  // namespace korvane
