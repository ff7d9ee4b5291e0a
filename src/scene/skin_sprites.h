#pragma once
// The pictures the skins of data/skins.json name: heads, body balls and their parts, tails and
// fire balls, drawn at start-up like the rest of the game's art.
namespace korvane {

// Registers the skins' painters with the sprite library; idempotent.
void RegisterSkinSprites();

}  // namespace korvane
