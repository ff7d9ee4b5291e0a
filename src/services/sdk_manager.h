#pragma once
// The bridge to the ad layer: `GetAdLayer` finds or makes the one ad layer of the process (on
// the object "example", kept across scene loads), and the plug-in's text callback is shown.
// This platform has no native advertising plug-in; the videos come from the ad layer's
// provider.
#include "platform/core/component.h"
#include "platform/ui/text.h"
#include "services/ad_layer.h"

namespace korvane {

class SDKManager : public Component {
  KORVANE_COMPONENT(SDKManager)
 public:
  Ref<Text> callbackText;  // the last text the plug-in sent back

  static AdLayer& GetAdLayer();
  void PluginCallBack(const std::string& text);

  // Class-wide: the object that carries the ad layer, and the layer once looked up.
  static inline Ref<GameObject> obj;
  static inline Ref<AdLayer> adLayer;

 protected:
  void Start() override;
};

}  // namespace korvane
