#pragma once
// The level's part of the scene "main": the generator and its tuning record, the colour
// manager, and the factories with their templates, tuned from data/spawn.json.
namespace korvane {

class Spawner;
class SpawnManager;
class Transform;
class TuningFile;

struct LevelObjects {
  SpawnManager* tuning = nullptr;
  Spawner* spawner = nullptr;
};

// The generator rises with `view` (the camera) as its child; placed objects are filed under
// containers below `canvas`. Applies the records "SpawnManager", "Spawner" and the factories'
// pool sizes ("BlockFactory", ...); throws TuningError for a bad value.
LevelObjects BuildLevelObjects(TuningFile& spawn, Transform& view, Transform& canvas);

}  // namespace korvane
