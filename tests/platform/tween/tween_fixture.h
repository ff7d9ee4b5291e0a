#pragma once
// A fresh engine with the tween passes attached, frames of 1/60 s, and a component whose
// fields tests animate.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/tween/sequence.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"

namespace korvane {

class Holder : public Component {
  KORVANE_COMPONENT(Holder)
 public:
  float value = 0;
  int count = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { Tweens::Attach(engine); }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // A tween of holder->value, tied to the holder.
  Tween FloatTween(float end, float duration) { return Tweens::Field(*holder, holder->value, end, duration); }

  Engine engine;
  GameObject* object = GameObject::Create("object");
  Holder* holder = object->AddComponent<Holder>();
};

}  // namespace korvane
