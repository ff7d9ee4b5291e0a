#include "scene/audio_objects.h"

#include <string_view>
#include <vector>

#include "audio/audio_data.h"
#include "audio/audio_manager.h"
#include "audio/korvane_audio_controller.h"
#include "audio/music_score.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synthesizer.h"
#include "platform/camera/camera.h"
#include "platform/core/game_object.h"

namespace korvane {
namespace {

// Every object of that name in the subtree, inactive ones included: a record names a kind of
// control ("Back") and each of them joins.
void FindInTree(GameObject& root, std::string_view name, std::vector<GameObject*>& found) {
  if (root.name() == name) found.push_back(&root);
  for (GameObject* child : root.transform().children()) FindInTree(*child, name, found);
}

}  // namespace

void BuildAudioObjects(TuningFile& audio, std::shared_ptr<AudioClips>& clips, Camera& mainCamera, GameObject& uiCanvas) {
  if (!clips) clips = std::make_shared<AudioClips>(AudioClips::Render(audio.Record("Clips")));
  mainCamera.gameObject()->AddComponent<AudioListener>();
  ReadMastering(audio.Record("Mastering"));

  // The synthesizer first: the manager looks it up when it wakes.
  GameObject* notes = GameObject::Create("AudioManager");
  notes->SetActive(false);
  auto* synth = notes->AddComponent<Synthesizer>();
  ReadNoteTuning(audio.Record("AudioManager"), *notes->AddComponent<AudioManager>(), *synth);
  notes->SetActive(true);
  ReadMusic(audio.Record("Music"), *GameObject::Create("MusicScore")->AddComponent<MusicScore>());

  // Filled before it is enabled: enabling initializes it.
  GameObject* object = GameObject::Create("KorvaneAudioController");
  object->SetActive(false);
  object->AddComponent<AudioSource>();
  auto* controller = object->AddComponent<KorvaneAudioController>();
  TuningRecord& record = audio.Record("KorvaneAudioController");
  for (AudioEventData& e : ReadAudioEvents(record, *clips)) {
    for (const std::string& name : e.targetNames) {
      std::vector<GameObject*> targets;
      FindInTree(uiCanvas, name, targets);
      if (targets.empty()) record.Fail("TargetObjects", name, "the name of an object of the UI canvas");
      for (GameObject* target : targets) e.record->TargetObjects.emplace_back(target);
    }
    controller->AudioFiles.push_back(std::move(e.record));
  }
  object->SetActive(true);
}

}  // namespace korvane
