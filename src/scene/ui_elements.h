#pragma once
// The building blocks of the game's pages, shared by every page and panel: the palette, and
// elements, labels, pictures, tap areas and buttons placed on the 1080 × 1920 reference canvas.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace korvane {

class Button;
class GameObject;

namespace ui {

// White text with a deep violet outline reads on every sky and over every block colour;
// gold marks the best score.
inline constexpr Color kInk = Color::White();
inline constexpr Color kOutline{0.09f, 0.04f, 0.22f, 0.85f};
inline constexpr Color kGold{1.0f, 0.80f, 0.26f, 1};
// Badges and the score's pill hide what passes behind them: a block's number never reads
// through. The veil over the field at game over and under panels is dark enough that the
// blocks show as shapes, never as numbers, beside the words over it.
inline constexpr Color kBadge{0.05f, 0.03f, 0.16f, 1};
inline constexpr Color kBackdrop{0.03f, 0.02f, 0.10f, 0.93f};
// Game over: the field behind the score and the revives keeps only its shapes.
inline constexpr Color kGameOverVeil{0.03f, 0.02f, 0.10f, 0.97f};
inline constexpr Color kCard{0.12f, 0.07f, 0.30f, 1};  // opaque: nothing beneath reads through
// Buttons: go ahead, stop or leave, a quiet second choice.
inline constexpr Color kGo{0.18f, 0.72f, 0.45f, 1};
inline constexpr Color kStop{0.93f, 0.27f, 0.45f, 1};
inline constexpr Color kQuiet{0.30f, 0.24f, 0.52f, 1};
// Under the menu's prompt: opaque enough that a block's number behind it never shows through.
inline constexpr Color kPromptBacking{0.05f, 0.03f, 0.16f, 1};
// The menu's shade over the demo, the night sky's own deep navy (its opacity is in the art).
inline constexpr Color kScrim{0.02f, 0.02f, 0.09f, 1};

// Anchor points of the reference canvas.
inline constexpr Vector2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCentre{0.5f, 0.5f};

GameObject* Element(Transform& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size);
// An element covering its parent.
GameObject* Stretch(Transform& parent, const char* name);
// A page that fades as a whole.
GameObject* Page(Transform& parent, const char* name);
// Words, shown in the player's language: `text` is the English, the key of its translations
// (data/Localization/). The text shrinks to fit its size when a language needs more room.
Text* Label(Transform& parent, const char* name, std::string text, int fontSize, Vector2 anchor, Vector2 position,
            Vector2 size, Color color = kInk, float outline = 0);
// A text shown as it stands, in every language: numbers, the game's name, what code writes.
Text* Figure(Transform& parent, const char* name, std::string text, int fontSize, Vector2 anchor, Vector2 position,
             Vector2 size, Color color = kInk, float outline = 0);
Image* Picture(Transform& parent, const char* name, const char* sprite, Color color, Vector2 anchor,
               Vector2 position, Vector2 size);
// An invisible full-page area that catches the pointer.
GameObject* TapArea(Transform& parent, const char* name);
// A rounded button of a colour with a caption; the image takes the pointer.
Button* PillButton(Transform& parent, const char* name, const std::string& caption, Color color, Vector2 anchor,
                   Vector2 position, Vector2 size);
// A prompt that breathes, so that the eye finds it.
void Pulse(GameObject* o);

// A hidden page with a dark backdrop that takes every touch, and a card in its middle.
GameObject* PanelPage(Transform& root, const char* name, Vector2 cardSize, Transform*& card, Color cardColor = kCard);
// Adds the page's panel switched off: its creation then waits for the first opening, and until
// then the page is neither drawn nor hit.
template <typename Panel>
Panel* FinishPanel(GameObject* page) {
  page->SetActive(false);
  auto* panel = page->AddComponent<Panel>();
  panel->isActiveOnStart = false;
  panel->DisableObjectOnDeactivation = true;
  panel->FadeInTime = panel->FadeOutTime = 0.25f;
  return panel;
}

}  // namespace ui
}  // namespace korvane
