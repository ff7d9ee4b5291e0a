#pragma once
// The scene's sound: the note manager with its synthesizer, the listener on the main camera,
// and the audio controller with its events, whose UI objects are found under the UI canvas.
#include <memory>

#include "foundation/tuning_file.h"

namespace korvane {

class AudioClips;
class Camera;
class GameObject;

// The clips are rendered once per process (the first build) and shared by every rebuild.
void BuildAudioObjects(TuningFile& audio, std::shared_ptr<AudioClips>& clips, Camera& mainCamera, GameObject& uiCanvas);

}  // namespace korvane
