/*
 * Looks up the ad layer through two class-wide references, from cheapest to dearest: the cached
 * layer, the cached object, a search by name, then a new object.
 */
#include "services/sdk_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace korvane {

AdLayer& SDKManager::GetAdLayer() {
  if (AdLayer* layer = adLayer.Get()) return *layer;
  if (!obj) obj = Engine::Current().Find("example");
  AdLayer* layer = obj ? obj->GetComponent<AdLayer>() : nullptr;
  if (!layer) {
    GameObject* carrier = GameObject::Create("example");
    // Without this the cached layer would go with its scene.
    carrier->SetDontDestroyOnLoad(true);
    layer = carrier->AddComponent<AdLayer>();
    obj = carrier;
  }
  adLayer = layer;
  return *layer;
}

void SDKManager::Start() { obj = Engine::Current().Find("example"); }

void SDKManager::PluginCallBack(const std::string& text) {
  if (Text* shown = callbackText.Get()) shown->SetText(text);
}

}  // namespace korvane
