#pragma once
// The snake's objects of the scene "main", built alone with the physics attached, driven
// frame by frame at 60 frames a second.
#include <gtest/gtest.h>

#include "foundation/tuning_file.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "scene/main_scene.h"
#include "scene/physics_layers.h"
#include "scene/snake_objects.h"
#include "snake/ball.h"
#include "snake/ball_movement.h"
#include "snake/paddle.h"

namespace korvane {

class SnakeFixture : public ::testing::Test {
 protected:
  SnakeFixture() {
    Engine::ResetStatics();
    DeclarePhysicsLayers();
    Physics::Attach(engine);
  }
  ~SnakeFixture() override { Engine::ResetStatics(); }

  // Builds the snake from the shipped data and runs its first frame (the snake launches).
  void Build() {
    snake = BuildSnakeObjects(tuning);
    Frame();
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60.0f);
  }
  Paddle& paddle() { return *snake.paddle; }
  Ball& ball(int i) { return *paddle().balls[static_cast<size_t>(i)]; }
  Vector3 at(int i) { return ball(i).transform().position(); }

  Engine engine;
  TuningFile tuning = TuningFile::Load(DefaultDataDir() / "snake.json");
  SnakeObjects snake;
};

}  // namespace korvane
