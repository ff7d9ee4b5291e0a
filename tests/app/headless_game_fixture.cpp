/*
 * Builds the test game: initialising `seeded` seeds the random numbers and generates the sprites
 * before `engine` is constructed, because members are built in declaration order; the body then
 * loads the scene.
 */
#include "app/headless_game_fixture.h"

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

HeadlessGame::HeadlessGame(uint64_t seed) : seeded(SeedAndScreen(seed)) {
  AttachEngineLayers(engine);
  RegisterMainScene(engine);
  engine.LoadScene("main");
}

}  // namespace korvane::test
