/*
 * Checks that DeclarePhysicsLayers stores the numbers 1 to 4 in MainLoop's static layer fields,
 * then asks Physics about pairs of those layers and the default layer, here called walls. Fire and
 * player collide with level and walls; the other listed pairs do not.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"
#include "scene/physics_layers.h"
#include "session/layer_names.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

TEST(PhysicsLayersTest, TheGameNamesItsLayersAndTheControllerFindsThem) {
  // Cleared to -1 first, so numbers left by an earlier test cannot pass for freshly declared ones.
  MainLoop::fireLayer = MainLoop::playerLayer = MainLoop::levelLayer = MainLoop::defaultLayer = -1;
  DeclarePhysicsLayers();
  EXPECT_EQ(LayerMask::NameToLayer(LayerNames::Default), LayerMask::kDefault);
  EXPECT_EQ(MainLoop::fireLayer, 1);
  EXPECT_EQ(MainLoop::playerLayer, 2);
  EXPECT_EQ(MainLoop::levelLayer, 3);
  EXPECT_EQ(MainLoop::defaultLayer, 4);

  const int fire = MainLoop::fireLayer, player = MainLoop::playerLayer, level = MainLoop::levelLayer,
            body = MainLoop::defaultLayer, walls = LayerMask::kDefault;
  struct Case {
    int a, b;
    bool collide;
  };
  for (Case c : {Case{fire, level, true}, Case{fire, walls, true}, Case{player, level, true}, Case{player, walls, true},
                 Case{fire, fire, false}, Case{fire, player, false}, Case{player, player, false},
                 Case{level, level, false}, Case{body, level, false}, Case{body, walls, false}, Case{body, body, false}}) {
    SCOPED_TRACE(std::string(LayerMask::LayerToName(c.a)) + " with " + std::string(LayerMask::LayerToName(c.b)));
    EXPECT_EQ(Physics::LayersCollide(c.a, c.b), c.collide);
    // Asked in both orders, because the answer must not depend on which layer comes first.
    EXPECT_EQ(Physics::LayersCollide(c.b, c.a), c.collide);
  }
}

}  // namespace
}  // namespace korvane
