#include "scene/hit_feedback.h"

#include <algorithm>
#include <cmath>

#include "level/block.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_library.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scene/field_looks.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

// The pop of a lost ball: a ring that widens and fades where the head was, and a spray of sparks
// in the head's orange, gone in under half a second.
constexpr Color kPopRing{1.0f, 0.93f, 0.8f, 1};
constexpr Color kPopSparkA{1.0f, 0.6f, 0.0f, 1};
constexpr Color kPopSparkB{1.0f, 0.9f, 0.5f, 1};

ParticleSystem* PopEffect(Transform& parent) {
  GameObject* o = GameObject::Create("BallPop");
  o->transform().SetParent(&parent, false);
  auto* ring = o->AddComponent<ParticleSystem>();
  ring->main.duration = 0.05f;
  ring->main.startLifetime = 0.32f;
  ring->main.startSpeed = 0;
  ring->main.startSize = 0.7f;
  ring->main.startColor = kPopRing;
  ring->main.maxParticles = 1;
  ring->main.playOnAwake = false;
  ring->emission.bursts[0] = {0, 1};
  ring->endSizeFactor = 3.2f;
  ring->sprite = SpriteLibrary::Get("Ring");
  ring->material = GlowMaterial();
  GameObject* s = GameObject::Create("Sparks");
  s->transform().SetParent(&o->transform(), false);
  auto* sparks = s->AddComponent<ParticleSystem>();
  sparks->main.duration = 0.05f;
  sparks->main.startLifetime = {0.25f, 0.45f};
  sparks->main.startSpeed = {3, 7};
  sparks->main.startSize = {0.1f, 0.2f};
  sparks->main.startColor = {kPopSparkA, kPopSparkB};
  sparks->main.gravityModifier = 0.4f;
  sparks->main.maxParticles = 12;
  sparks->main.playOnAwake = false;
  sparks->emission.bursts[0] = {0, 12};
  sparks->endSizeFactor = 0.3f;
  sparks->sprite = SpriteLibrary::Get("Dot");
  return ring;
}

}  // namespace

float BlockHitLook::PunchScale(float age) {
  if (!(age >= 0) || age >= kPunchSeconds) return 1;
  return 1 + kPunchSwell * std::sin(kPi * age / kPunchSeconds);
}

float BlockHitLook::FlashAlpha(float age) {
  if (!(age >= 0) || age >= kFlashSeconds) return 0;
  return kFlashAlpha * (1 - age / kFlashSeconds);
}

void BlockHitLook::Attach(Block& block) {
  GameObject& o = *block.gameObject();
  auto* look = o.GetComponent<BlockHitLook>();
  if (!look) look = o.AddComponent<BlockHitLook>();
  look->block = &block;
  look->rect = o.GetComponent<RectTransform>();
  if (const RectTransform* r = look->rect.Get()) look->across = r->sizeDelta.x;
  if (!look->flash) {
    GameObject* f = GameObject::Create("Flash");
    f->transform().SetParent(&o.transform(), false);
    f->transform().SetAsFirstSibling();  // over the face, under the number
    auto* r = f->AddComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    auto* image = f->AddComponent<Image>();
    image->sprite = SpriteLibrary::Get("Block");
    image->material = GlowMaterial();
    image->raycastTarget = false;
    f->SetActive(false);
    look->flash = image;
  }
}

namespace {
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
}  // namespace

float BlockHitLook::Contrast(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool BlockHitLook::DarkNumberOn(Color fill) { return Contrast(Color::White(), fill) < 3; }

Color BlockHitLook::Flashed(Color fill, float alpha) {
  return {std::min(1.0f, fill.r + alpha), std::min(1.0f, fill.g + alpha), std::min(1.0f, fill.b + alpha), 1};
}

void BlockHitLook::Light() {
  // For this placement, also when the block was placed and hit since the last frame.
  if (const Block* b = block.Get()) {
    placement_ = b->Placement();
    value_ = b->Value();
  }
  lit_ = true;
  age_ = 0;
}

void BlockHitLook::LateUpdate() {
  const Block* b = block.Get();
  if (!b) return;
  if (b->Placement() != placement_) {
    placement_ = b->Placement();
    lit_ = false;
    age_ = 1e9f;
  } else if (b->Value() < value_) {
    age_ = 0;
  } else {
    age_ += Time::deltaTime();
  }
  value_ = b->Value();

  // The picture is sized only while it punches, and put back to rest once, after.
  const bool punching = age_ < kPunchSeconds;
  if (RectTransform* r = rect.Get(); r && (punching || punching_)) {
    const float side = across * PunchScale(age_);
    r->sizeDelta = {side, side};
  }
  punching_ = punching;
  // The number's ink follows the fill and a steady light, not a hit's brief flash, which
  // would make it flicker.
  if (Text* number = b->valueTextComponent.Get()) {
    // The contrast takes six powers: worked out again only when the fill changes.
    const Color fill = lit_ ? Flashed(b->blockColor, kFlashAlpha) : b->blockColor;
    if (fill != inkFill_) {
      inkFill_ = fill;
      darkNumber_ = DarkNumberOn(fill);
    }
    number->color = darkNumber_ ? kDarkNumber : Color::White();
    number->outlineColor = darkNumber_ ? kDarkNumberOutline : kNumberOutline;
  }
  Image* f = flash.Get();
  if (!f) return;
  // Lit, it breathes between half and full strength, about twice a second.
  const float alpha = lit_ ? kFlashAlpha * (0.75f + 0.25f * std::sin(Time::time() * 12)) : FlashAlpha(age_);
  const bool on = alpha > 0;
  if (f->gameObject()->activeSelf() != on) f->gameObject()->SetActive(on);
  f->color = {1, 1, 1, alpha};
}

void FieldFeedback::Build() {
  for (auto& pop : pops) pop = PopEffect(transform());
}

void FieldFeedback::Awake() {
  Ref<FieldFeedback> self = this;
  lost_ = GameEvents::OnBallLost.Add([self](Vector3 where, int32_t) {
    if (FieldFeedback* f = self.Get()) f->Pop(where);
  });
  ended_ = GameEvents::OnRunEnded.Add([self](int32_t) {
    if (FieldFeedback* f = self.Get()) f->LightLastBlock();
  });
}

void FieldFeedback::OnDestroy() {
  GameEvents::OnBallLost.Remove(lost_);
  GameEvents::OnRunEnded.Remove(ended_);
}

void FieldFeedback::Pop(Vector3 where) {
  ParticleSystem* ring = pops[static_cast<size_t>(next_)].Get();
  next_ = (next_ + 1) % kPops;
  if (!ring) return;
  ring->transform().SetPosition(where);
  ring->Stop(true);
  ring->Play();
  for (GameObject* child : ring->transform().children())
    if (auto* sparks = child->GetComponent<ParticleSystem>()) {
      sparks->Stop(true);
      sparks->Play();
    }
}

void FieldFeedback::LightLastBlock() {
  const Paddle* snake = Paddle::Instance();
  Block* last = snake ? snake->lastblock.Get() : nullptr;
  // A block the last hit broke has gone back to its pool: the pop and the burst say it all.
  if (!last || last->PoolInstanceIsDestroyed() || last->Placement() != snake->lastblockPlacement) return;
  if (auto* look = last->gameObject()->GetComponent<BlockHitLook>()) look->Light();
}

}  // namespace korvane
