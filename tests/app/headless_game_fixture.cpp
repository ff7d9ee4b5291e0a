/*
 * Builds a playable headless game: the seed and the screen are set in a member initialiser, before
 * the engine member is constructed, then the layers are attached and the scene registered before
 * it is loaded by name.
 */
#include "app/headless_game_fixture.h"

#include "platform/audio/audio_device.h"
#include "platform/core/app_info.h"
#include "platform/core/random.h"
#include "platform/render/sprite_library.h"
#include "scene/main_scene.h"

namespace korvane::test {
namespace {

bool SeedAndScreen(uint64_t seed) {
  Random::Seed(seed);
  AppInfo::SetScreenSize(540, 960);
  SpriteLibrary::Generate(540, 960);
  return true;
}

}  // namespace

HeadlessGame::HeadlessGame(uint64_t seed, Sound sound) : seeded(SeedAndScreen(seed)) {
  if (sound == Sound::Mixed) Audio::Open(AudioOutput::Loopback);
  AttachEngineLayers(engine);
  RegisterMainScene(engine);
  engine.LoadScene("main");
}

HeadlessGame::~HeadlessGame() { Audio::Close(); }

}  // namespace korvane::test
