#pragma once
// The scene "main": its objects, templates and layout, with the tuning of data/ applied.
#include <filesystem>
#include <memory>

#include "foundation/tuning_file.h"

namespace korvane {

class AudioClips;
class Engine;
struct SkinCatalog;

// What to leave out of the scene: scenario tests of the session and the snake run without
// the level, so that no block ends their demo snake.
struct SceneParts {
  bool level = true;
};

// The tuning files of the scene, parsed once; every build of the scene applies them again.
struct SceneTuning {
  TuningFile gameConfig;  // game_config.json: the device tiers
  TuningFile session;     // session.json
  TuningFile snake;       // snake.json
  TuningFile spawn;       // spawn.json: the level generator and its pools
  TuningFile audio;       // audio.json: clips, notes and audio events
  TuningFile skins;       // skins.json: the shop's skins and prices
  std::shared_ptr<AudioClips> clips;  // rendered at the first build
  // Read at the first build, once the sprites they name are registered; shared by every
  // later build, as the skins' state outlives scene loads.
  std::shared_ptr<SkinCatalog> skinCatalog;

  // Throws TuningError for a missing or malformed file.
  static SceneTuning Load(const std::filesystem::path& dataDir);
  // Throws TuningError for a record or field that no object read (of the files of the parts
  // that were built).
  void Finish(SceneParts parts = {});
};

// The designer data shipped with the game: data/ in the share folder beside the executable.
std::filesystem::path DefaultDataDir();

// Reads the tuning (throws TuningError) and registers the scene's builder. The first build
// applies every record and rejects unknown ones, so a bad file stops the game at its first
// frame with the file, field and value named.
void RegisterMainScene(Engine& engine, const std::filesystem::path& dataDir = DefaultDataDir());

// Builds every object of the scene into the current engine.
void BuildMainScene(SceneTuning& tuning, SceneParts parts = {});

// The engine layers the game runs on, attached in their order: tweens (so that fixed-step
// tweens pose bodies before the step), physics (its step, 1/120 s, see docs/physics.md),
// input, the UI event system, the game service and the sound's mix (or its clock).
void AttachEngineLayers(Engine& engine);

}  // namespace korvane
