#pragma once
// The scene "main": builds its objects, templates and UI layout.
namespace korvane {
class Engine;
void RegisterMainScene(Engine& engine);
}  // namespace korvane
