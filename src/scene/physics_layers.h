#pragma once
// The game's physics layers: their names and numbers, and which of them touch.

namespace korvane {

// Names layers 0..4 "Default", "FireBalls", "Player", "Level" and "DefaultBalls" and sets
// which touch: the head and the fire balls meet the level and the walls; body balls meet
// nothing; fire balls pass through the head and each other. Then the session controller looks
// its layer numbers up. Idempotent; run before any ball takes a role.
void DeclarePhysicsLayers();

}  // namespace korvane
