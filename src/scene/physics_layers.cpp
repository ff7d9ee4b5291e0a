/*
 * Names the physics layers, switches off the pairs that must not touch, and then has the session
 * look the numbers up. Pairs not mentioned here keep their setting.
 */
#include "scene/physics_layers.h"

#include <array>
#include <string_view>

#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"
#include "session/layer_names.h"
#include "session/main_loop.h"

namespace korvane {

void DeclarePhysicsLayers() {
  constexpr std::array<std::string_view, 5> kLayers = {LayerNames::Default, LayerNames::FireBalls, LayerNames::Player,
                                                       LayerNames::Level, LayerNames::DefaultBalls};
  // The place in the array is the layer's number, so reordering the names renumbers the layers.
  for (size_t i = 0; i < kLayers.size(); ++i) LayerMask::SetLayerName(static_cast<int>(i), kLayers[i]);
  const int fire = LayerMask::NameToLayer(LayerNames::FireBalls), player = LayerMask::NameToLayer(LayerNames::Player),
            level = LayerMask::NameToLayer(LayerNames::Level), body = LayerMask::NameToLayer(LayerNames::DefaultBalls);
  // The loop also passes body itself, so body balls ignore each other too.
  for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) Physics::SetLayerCollision(body, layer, false);
  Physics::SetLayerCollision(fire, fire, false);
  Physics::SetLayerCollision(fire, player, false);
  Physics::SetLayerCollision(player, player, false);
  Physics::SetLayerCollision(level, level, false);
  // Last, since the names must exist before they are looked up.
  MainLoop::LookUpLayers();
}

}  // namespace korvane
