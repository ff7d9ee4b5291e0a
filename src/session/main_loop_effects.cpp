// The celebration particles that revives, shop cells and the intro fire on special moments.
// Every copy carries the template's clean-up, which removes it once its particles are gone.
#include <vector>

#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "session/main_loop.h"
#include "ui/ui_particule_vfx.h"

namespace korvane {
namespace {

constexpr Color kCelebrationOrange{1, 0.59607846f, 0, 1};
constexpr Color kCelebrationYellow{1, 0.92156863f, 0.015686275f, 1};

bool IsWhite(Color c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }

}  // namespace

// Looks for a spent copy to play again before making a new one. A kept copy qualifies when it
// still exists, is inactive, isn't awaiting destruction and hangs under the same parent. Its
// systems are reset from the template so that colour and timing set by an earlier call don't carry
// over. It is returned still inactive, so the caller can place and colour it before it shows.
GameObject* MainLoop::TakeCelebration(const GameObject& effect, GameObject& parent) {
  for (const Ref<GameObject>& kept : celebrations_) {
    GameObject* copy = kept.Get();
    if (!copy || copy->activeSelf() || copy->destroyPending() || copy->transform().parent() != &parent.transform())
      continue;
    // The template's systems and the copy's come in the same order, the tree being a copy.
    effectSystems_.clear();
    copySystems_.clear();
    effect.GetComponentsInChildren(effectSystems_, true);
    copy->GetComponentsInChildren(copySystems_, true);
    // Systems are paired by index, so a copy whose count differs from the template's can't be
    // reset and is passed over.
    if (effectSystems_.size() != copySystems_.size()) continue;
    for (size_t i = 0; i < copySystems_.size(); ++i) copySystems_[i]->ResetTo(*effectSystems_[i]);
    return copy;
  }
  return KeepNewCelebration(effect, parent);
}

GameObject* MainLoop::KeepNewCelebration(const GameObject& effect, GameObject& parent) {
  GameObject* copy = Instantiate(effect, &parent.transform());
  if (auto* cleanUp = copy->GetComponent<UIParticuleVFX>()) cleanUp->keptForReuse = true;
  copySystems_.clear();
  copy->GetComponentsInChildren(copySystems_, true);
  for (ParticleSystem* ps : copySystems_) ps->ReserveParticles();
  // Spent copies that were destroyed by others leave their places to new ones.
  std::erase_if(celebrations_, [](const Ref<GameObject>& kept) { return !kept; });
  celebrations_.push_back(copy);
  return copy;
}

void MainLoop::playCelebrationFx(Vector2 position, Color color, float forcedDuration) {
  const GameObject* effect = CellebrationVFX.Get();
  GameObject* parent = Camera_CellebrationVFX.Get();
  const Camera* camera = parent ? parent->GetComponent<Camera>() : nullptr;
  if (!effect || !camera) return;
  GameObject* copy = TakeCelebration(*effect, *parent);
  Vector3 at = camera->ScreenToWorldPoint({position.x, position.y, 0});
  at.z = 0;  // in the play field's plane, in front of the sky
  copy->transform().SetPosition(at);
  const bool forced = forcedDuration > 0;
  std::vector<ParticleSystem*>& systems = copySystems_;
  // TakeCelebration works in this same list, so whatever it left must go before the test below.
  systems.clear();
  // Plain white without a forced duration leaves the list empty, so the template's own colours
  // stay. For example, white with -1 changes no system, while white with 2 paints them all white
  // and gives them a duration and lifetime of 2.
  if (forced || !IsWhite(color)) copy->GetComponentsInChildren(systems, true);
  for (ParticleSystem* ps : systems) ps->main.startColor = MinMaxColor(color);
  copy->SetActive(true);
  if (!forced) return;
  for (ParticleSystem* ps : systems) {
    // The copy is already active here, so each system is stopped, given its new times and started
    // again to run with them.
    ps->Stop();
    ps->main.duration = forcedDuration;
    ps->main.startLifetime = MinMaxFloat(forcedDuration);
    ps->Play();
  }
}

void MainLoop::playCelebrationFxOnTapPosition(Color color) {
  playCelebrationFx(Input::PointerPosition(), color, -1);
}

void MainLoop::playMegaCelebrationFx(Vector2 position) {
  // Each call activates its copy before the next one searches, so the four bursts use four
  // different copies on one spot. The two white ones keep the template's colours.
  for (Color c : {Color::White(), Color::White(), kCelebrationOrange, kCelebrationYellow})
    playCelebrationFx(position, c, -1);
}

// Makes a new copy on each call and doesn't enter it in celebrations_, so TakeCelebration never
// hands it out.
void MainLoop::playBottomVFX() {
  const GameObject* effect = BottomVFX.Get();
  GameObject* parent = Parent_BottomVFX.Get();
  if (!effect || !parent) return;
  Instantiate(*effect, &parent->transform())->SetActive(true);
}

void MainLoop::playConfetti() {
  if (ParticleSystem* confetti = Confetti.Get()) confetti->Play();
}

void MainLoop::playPageConfetti() {
  if (ParticleSystem* confetti = PageConfetti.Get()) confetti->Play();
}

void MainLoop::stopConfetti(bool hide) {
  for (const Ref<ParticleSystem>& c : {Confetti, PageConfetti})
    if (ParticleSystem* confetti = c.Get()) confetti->Stop(hide);
}

}  // namespace korvane
