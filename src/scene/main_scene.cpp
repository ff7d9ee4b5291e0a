#include "scene/main_scene.h"

#include "platform/core/engine.h"

namespace korvane {

void RegisterMainScene(Engine& engine) {
  engine.RegisterScene("main", [] {
    // The session, snake and level objects are added here as their subsystems land.
    GameObject::Create("GameCanevas");
  });
}

}  // namespace korvane
