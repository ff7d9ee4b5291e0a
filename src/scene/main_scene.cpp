#include "scene/main_scene.h"

#include <algorithm>

#include "level/spawner.h"
#include "persistence/player_data_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas_group.h"
#include "platform/tween/tweens.h"
#include "platform/ui/event_system.h"
#include "scene/audio_objects.h"
#include "scene/camera_objects.h"
#include "scene/effect_objects.h"
#include "scene/field_looks.h"
#include "scene/game_sprites.h"
#include "scene/hit_feedback.h"
#include "scene/level_objects.h"
#include "scene/options_layout.h"
#include "scene/physics_layers.h"
#include "scene/session_wiring.h"
#include "scene/shop_layout.h"
#include "scene/snake_objects.h"
#include "scene/ui_layout.h"
#include "services/local_notification_manager.h"
#include "services/game_services.h"
#include "session/game_loader.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/player_manager.h"
#include "session/score_manager.h"
#include "shop/skin_catalog.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"

namespace korvane {

SceneTuning SceneTuning::Load(const std::filesystem::path& dataDir) {
  return SceneTuning{TuningFile::Load(dataDir / "game_config.json"), TuningFile::Load(dataDir / "session.json"),
                     TuningFile::Load(dataDir / "snake.json"), TuningFile::Load(dataDir / "spawn.json"),
                     TuningFile::Load(dataDir / "audio.json"), TuningFile::Load(dataDir / "skins.json"), nullptr,
                     nullptr};
}

void SceneTuning::Finish(SceneParts parts) {
  gameConfig.Finish();
  session.Finish();
  snake.Finish();
  if (parts.level) spawn.Finish();
  audio.Finish();
  skins.Finish();
}

std::filesystem::path DefaultDataDir() { return AppInfo::ShareDir() / "data"; }

void AttachEngineLayers(Engine& engine) {
  Tweens::Attach(engine);
  Physics::Attach(engine);
  Input::Attach(engine);
  EventSystem::Attach(engine);  // reads the input snapshot of the frame
  GameServices::Attach(engine);  // the game service's answers, at the start of each frame
  Audio::Attach(engine);  // the frame's sound mixed at its end, or counted when nobody listens
}

void BuildMainScene(SceneTuning& tuning, SceneParts parts) {
  DeclarePhysicsLayers();
  RegisterGameSprites();
  ConnectSession();
  // The profile first (it survives reloads; the copy a reload brings deletes itself), then the
  // session controller, which reads the profile at creation and whose state the others read.
  GameObject::Create("PlayerDataManager")->AddComponent<PlayerDataManager>();
  GameLoader::Create(tuning.gameConfig.Record("GameLoader"));
  // Filled before it wakes: its creation applies the tier record the loader chose.
  GameObject* session = GameObject::Create("MainLoop");
  session->SetActive(false);
  auto* loop = session->AddComponent<MainLoop>();
  loop->gameConfig = GameLoader::CurrentGameConfig;
  loop->ReadTuning(tuning.session.Record("MainLoop"));
  loop->GameCanevas = GameObject::Create("GameCanevas");
  // Before it wakes: its creation starts the sky's animation.
  loop->skyboxMat = SetUpSky(loop->InitColor1, loop->InitColor2, loop->initExponent);
  loop->GameCanevas->AddComponent<CanvasGroup>();  // a menu page fades the play field out
  session->SetActive(true);
  // The snake before the camera: the camera takes its offset from the head at its start.
  const SnakeObjects snake = BuildSnakeObjects(tuning.snake);
  DressSnake(snake);
  loop->BlockBreakVFX = snake.blockBreakEffect;
  CameraObjects camera = BuildCameraObjects(tuning.snake);
  loop->mainCamera = camera.camera;
  GameObject& view = *camera.camera->gameObject();
  ConnectEffects(*loop, view, BuildEffectObjects(view, camera.viewWidth, camera.viewHeight));
  // After the camera: its late update gives the camera its size, which the art is drawn for.
  GameObject::Create("SharpArt")->AddComponent<SharpArt>();
  // Score and wallet, then the level, whose generator climbs with the camera.
  auto* score = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
  GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
  GameObject::Create("LocalNotificationManager")->AddComponent<LocalNotificationManager>();
  if (parts.level) {
    const LevelObjects level =
        BuildLevelObjects(tuning.spawn, loop->mainCamera->transform(), loop->GameCanevas->transform());
    // A view may show the field between the generator's bottom, where objects are recycled, and
    // a cell below its top, where lines appear.
    const Spawner& window = *level.spawner;
    camera.adapt->maxShownHalfHeight =
        std::min(-window.windowBottomOffsetInitial, window.windowTopOffset - window.cellSize.y);
    DressLevel();
  }
  GameObject::Create("FieldFeedback")->AddComponent<FieldFeedback>()->Build();
  // The pages, before the controller's first frame plays the intro on them.
  const UiLayout ui = BuildUiLayout(*loop, *score);
  camera.adapt->UICanevas = ui.canvas;
  TuningRecord& shop = tuning.skins.Record("ShopManager");
  if (!tuning.skinCatalog) tuning.skinCatalog = std::make_shared<SkinCatalog>(SkinCatalog::Load(shop));
  BuildShopLayout(ui.canvas->transform(), *loop, *tuning.skinCatalog, shop);
  BuildAudioObjects(tuning.audio, tuning.clips, *camera.camera, *ui.canvas);
  if (OptionsUI* options = loop->OptionsPage.Get()) ConnectOptionsAudio(*options);
  tuning.Finish(parts);
}

void RegisterMainScene(Engine& engine, const std::filesystem::path& dataDir) {
  auto tuning = std::make_shared<SceneTuning>(SceneTuning::Load(dataDir));
  engine.RegisterScene("main", [tuning] { BuildMainScene(*tuning); });
}

}  // namespace korvane
