#include "scene/effect_objects.h"

#include "platform/core/app_info.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "scene/ui_elements.h"
#include "scene/ui_layout.h"
#include "session/main_loop.h"
#include "ui/ui_particule_vfx.h"

namespace korvane {
namespace {

// The camera sits 10 units in front of the play field; effects lie in the field's plane.
constexpr float kFieldDepth = 10;
// Above the field's sprites: a celebration is seen over the blocks and the snake.
constexpr int kEffectSortingOrder = 50;

ParticleSystem& AddDots(GameObject& o) {
  auto* ps = o.AddComponent<ParticleSystem>();
  ps->sprite = SpriteLibrary::Get("Dot");
  ps->sortingOrder = kEffectSortingOrder;
  ps->main.simulationSpace = SimulationSpace::Local;  // moves with the camera
  return *ps;
}

// A template's copies go once their particles are gone.
GameObject* SelfRemovingTemplate(const char* name, Transform& parent) {
  GameObject* o = GameObject::Create(name);
  o->SetActive(false);
  o->transform().SetParent(&parent, false);
  return o;
}

void RemovesItself(GameObject& o, ParticleSystem& ps) { o.AddComponent<UIParticuleVFX>()->particleSystemComponent = &ps; }

// A round burst in gold and white with a slower ring of sparks, gone in about 1.4 s.
GameObject* MakeCelebration(Transform& parent) {
  GameObject* o = SelfRemovingTemplate("CellebrationVFX", parent);
  ParticleSystem& burst = AddDots(*o);
  burst.main.duration = 0.2f;
  burst.main.startLifetime = {0.6f, 1.2f};
  burst.main.startSpeed = {4, 9};
  burst.main.startSize = {0.12f, 0.3f};
  burst.main.startColor = MinMaxColor(Color(1, 0.84f, 0.2f, 1), Color::White());
  burst.main.gravityModifier = 0.4f;
  burst.main.maxParticles = 60;
  burst.emission.bursts[0] = {0, 50};
  burst.endSizeFactor = 0.3f;
  GameObject* ring = GameObject::Create("Sparks");
  ring->transform().SetParent(&o->transform(), false);
  ParticleSystem& sparks = AddDots(*ring);
  sparks.main.duration = 0.2f;
  sparks.main.startLifetime = {0.9f, 1.4f};
  sparks.main.startSpeed = {1.5f, 3};
  sparks.main.startSize = {0.06f, 0.14f};
  sparks.main.startColor = MinMaxColor(Color(1, 0.6f, 0.1f, 1), Color(1, 1, 0.7f, 1));
  sparks.main.maxParticles = 30;
  sparks.emission.bursts[0] = {0.05f, 24};
  RemovesItself(*o, burst);  // the whole effect: IsAlive counts the child's sparks too
  return o;
}

// A fountain rising from the bottom edge across the whole width, gone in about 2.5 s.
GameObject* MakeBottomFountain(Transform& parent, float viewWidth) {
  GameObject* o = SelfRemovingTemplate("BottomVFX", parent);
  ParticleSystem& ps = AddDots(*o);
  ps.main.duration = 0.8f;
  ps.main.startLifetime = {1.2f, 1.8f};
  ps.main.startSpeed = {8, 13};
  ps.main.startSize = {0.1f, 0.25f};
  ps.main.startColor = MinMaxColor(Color(0.3f, 0.8f, 1, 1), Color(1, 0.4f, 0.8f, 1));
  ps.main.gravityModifier = 0.8f;
  ps.main.maxParticles = 160;
  ps.emission.rateOverTime = 160;
  ps.emission.burstCount = 0;
  ps.shape.radius = viewWidth * 0.5f;
  ps.shape.spreadDegrees = 30;
  RemovesItself(*o, ps);
  return o;
}

// Confetti falling from above the view for as long as it plays. `unit`: the parent's lengths
// to a world unit (1 in the world, 100 on the reference canvas), so that both fall alike.
ParticleSystem* MakeConfetti(Transform& parent, float viewWidth, float viewHeight, float unit, float depth) {
  GameObject* o = GameObject::Create("Confetti");
  o->SetActive(false);  // switched on once set up: it must not start by itself
  o->transform().SetParent(&parent, false);
  o->transform().SetLocalPosition({0, viewHeight * 0.5f + 0.5f * unit, depth});
  ParticleSystem& ps = AddDots(*o);
  ps.main.loop = true;
  ps.main.playOnAwake = false;
  ps.main.duration = 2;
  ps.main.startLifetime = {3.5f, 5};
  ps.main.startSpeed = {0.5f * unit, 2 * unit};
  ps.main.startSize = {0.12f * unit, 0.22f * unit};
  ps.main.angularVelocity = {-360, 360};
  ps.main.startColor = MinMaxColor(Color(1, 0.3f, 0.4f, 1), Color(0.3f, 0.9f, 1, 1));
  ps.main.gravityModifier = 0.12f * unit;
  ps.main.maxParticles = 240;
  ps.emission.rateOverTime = 45;
  ps.emission.burstCount = 0;
  ps.shape.radius = viewWidth * 0.5f;
  ps.shape.directionDegrees = -90;
  ps.shape.spreadDegrees = 60;
  ps.fadeOut = false;
  ps.ReserveParticles();  // it plays in the middle of play
  o->SetActive(true);
  return &ps;
}

// A screen canvas over the interface's, laid out as it is, for confetti over the pages.
ParticleSystem* MakePageConfetti() {
  GameObject* canvas = GameObject::Create("PageConfettiCanevas");
  canvas->AddComponent<Canvas>()->sortingOrder = 1;
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  ConfigureCanvasScaler(*scaler, AppInfo::ScreenWidth(), AppInfo::ScreenHeight());
  GameObject* area = ui::Stretch(canvas->transform(), "Area");
  const Vector2 size = scaler->referenceResolution;
  return MakeConfetti(area->transform(), size.x, size.y, kUiUnitsPerWorldUnit, 0);
}

}  // namespace

EffectObjects BuildEffectObjects(GameObject& camera, float viewWidth, float viewHeight) {
  EffectObjects out;
  Transform& view = camera.transform();
  out.celebration = MakeCelebration(view);
  out.bottomParent = GameObject::Create("Parent_BottomVFX");
  out.bottomParent->transform().SetParent(&view, false);
  out.bottomParent->transform().SetLocalPosition({0, -viewHeight * 0.5f, kFieldDepth});
  out.bottom = MakeBottomFountain(view, viewWidth);
  out.confetti = MakeConfetti(view, viewWidth, viewHeight, 1, kFieldDepth);
  out.pageConfetti = MakePageConfetti();
  return out;
}

void ConnectEffects(MainLoop& loop, GameObject& camera, const EffectObjects& effects) {
  loop.CellebrationVFX = effects.celebration;
  loop.Camera_CellebrationVFX = &camera;
  loop.BottomVFX = effects.bottom;
  loop.Parent_BottomVFX = effects.bottomParent;
  loop.Confetti = effects.confetti;
  loop.PageConfetti = effects.pageConfetti;
}

}  // namespace korvane
