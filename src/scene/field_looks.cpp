#include "scene/field_looks.h"

#include "foundation/pool.h"
#include "level/level_factories.h"
#include "platform/core/game_object.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/draw_list.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/sky.h"
#include "platform/render/sprite_library.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scene/hit_feedback.h"
#include "scene/number_clearance.h"
#include "scene/shot_look.h"
#include "scene/snake_objects.h"
#include "snake/ball.h"
#include "snake/ball_factory.h"
#include "snake/ball_fx.h"
#include "snake/ball_fx_factory.h"
#include "snake/block_break_fx_factory.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

// A night sky from violet at the top to deep navy at the bottom: dark enough that the white
// numbers and every block colour on the red-to-cyan ramp stand out, and coloured so that the
// screen is never a flat black.

// Numbers are white with a dark outline, which reads on the sky and the darker blocks; a
// block's number turns dark on the lightest fills (BlockHitLook).
constexpr Color kNumberOutline = BlockHitLook::kNumberOutline;
constexpr Color kBarColor{0.86f, 0.88f, 1.0f, 0.92f};
constexpr Color kMixerColor{1.0f, 1.0f, 1.0f, 0.95f};
// Ball pickups are the one thing on the field in yellow-green, a hue no block takes, and the
// only one with a green halo; the star keeps a white rim and a warm halo whatever colour its
// cycle is at, so neither is ever mistaken for a block or a ball.
constexpr Color kPickupGlow{0.55f, 1.0f, 0.25f, 0.85f};
constexpr Color kStarGlow{1.0f, 0.85f, 0.45f, 0.9f};
constexpr float kPickupAcross = 1.2f;  // world units: a third wider than its trigger, for the eye
constexpr float kStarAcross = 1.3f;

// World UI lengths count in hundredths of a world unit.
constexpr float U = kUiUnitsPerWorldUnit;

void StyleNumber(Text& text, int fontSize, float outline) {
  text.fontSize = fontSize;
  text.outlineWidth = outline;
  text.outlineColor = kNumberOutline;
  text.color = Color::White();
  text.raycastTarget = false;
}

void SetSprite(Image& image, const char* sprite) {
  image.sprite = SpriteLibrary::Get(sprite);
  image.raycastTarget = false;
}

// The template of a pool and every copy resting under the pool's object.
template <typename T, typename F>
void ForTemplateAndCopies(Pool<T>* pool, F dress) {
  if (!pool) return;
  T* model = pool->model.Get();
  if (model) dress(*model);
  for (GameObject* child : pool->transform().children())
    if (T* copy = child->GetComponent<T>(); copy && copy != model) dress(*copy);
}

void DressBall(Ball& ball) {
  Image* image = ball.img.Get();
  if (!image) return;
  SetSprite(*image, "Ball");
  const SphereCollider* collider = ball.gameObject()->GetComponent<SphereCollider>();
  const float across = (collider ? collider->radius() * 2 : 0.6f) * U;
  auto* rect = ball.gameObject()->GetComponent<RectTransform>();
  if (!rect) rect = ball.gameObject()->AddComponent<RectTransform>();
  rect->sizeDelta = {across, across};
  // A fire ball's streak lies behind every ball and block, never across the snake's body: a
  // short, thin, additive line, bright over the night sky, as wide as the shot's core.
  if (GameObject* streak = ball.trail.Get())
    if (auto* trail = streak->GetComponent<TrailRenderer>()) {
      trail->sortingOrder = -1;
      trail->startWidth = across / U * ShotLook::kShotScale;
      trail->endWidth = 0;
      trail->time = 0.03f;
      trail->material = GlowMaterial();
    }
  ShotLook::Attach(ball, across);
}

void DressBlock(Block& block) {
  if (Image* face = block.colorImage.Get()) SetSprite(*face, "Block");
  if (Text* number = block.valueTextComponent.Get()) StyleNumber(*number, 84, 5);
  BlockHitLook::Attach(block);
}

void DressBar(Bar& bar) {
  if (RectTransform* rect = bar.imageRect.Get())
    if (auto* image = rect->gameObject()->GetComponent<Image>()) {
      SetSprite(*image, "Bar");
      image->color = kBarColor;
    }
}

void DressMixer(Mixer& mixer) {
  for (GameObject* part : mixer.transform().children())
    if (auto* image = part->GetComponent<Image>()) {
      // The hub is a ball of the mixer's colour; the paddle a plain bar across it.
      if (!part->GetComponent<RectTransform>()) SetSprite(*image, "Ball");
      image->color = kMixerColor;
      image->raycastTarget = false;
    }
}

// A dressed copy already has its extra pictures; a copy of a dressed template too.
bool HasChild(const GameObject& o, std::string_view name) {
  for (const GameObject* child : o.transform().children())
    if (child->name() == name) return true;
  return false;
}

void DressBallItem(BallItem& item) {
  GameObject& o = *item.gameObject();
  if (Image* image = item.img.Get()) {
    SetSprite(*image, "BallPickup");
    image->color = kPickupColor;
  }
  if (auto* rect = o.GetComponent<RectTransform>()) rect->sizeDelta = {kPickupAcross * U, kPickupAcross * U};
  if (!HasChild(o, "Glow")) AddGlow(o, "Glow", 2.2f * U, kPickupGlow);
  // The number sits inside the ring, which frames it.
  if (Text* number = item.valueTextComponent.Get()) {
    StyleNumber(*number, 56, 5);
    number->transform().SetLocalPosition({0, 0, 0});
    // Drawn after the rest of the field: a volley passing over the pickup never hides its number.
    GameObject& n = *number->gameObject();
    if (!n.GetComponent<Canvas>()) {
      auto* layer = n.AddComponent<Canvas>();
      layer->renderMode = Canvas::RenderMode::WorldSpace;
      layer->sortingOrder = 1;
    }
  }
}

void DressBonus(Bonus& bonus) {
  GameObject& o = *bonus.gameObject();
  if (auto* image = o.GetComponent<Image>()) SetSprite(*image, "Star");
  if (auto* rect = o.GetComponent<RectTransform>()) rect->sizeDelta = {kStarAcross * U, kStarAcross * U};
  if (!HasChild(o, "Glow")) AddGlow(o, "Glow", 2.4f * U, kStarGlow);
  if (!HasChild(o, "Rim")) {
    GameObject* rim = GameObject::Create("Rim");
    rim->transform().SetParent(&o.transform(), false);
    rim->AddComponent<RectTransform>()->sizeDelta = {kStarAcross * U, kStarAcross * U};
    auto* image = rim->AddComponent<Image>();
    SetSprite(*image, "StarRim");
  }
}

// Effects fly dots.
void DressEffect(BallFx& fx) {
  if (ParticleSystem* particles = fx.particleSystemComponent.Get()) particles->sprite = SpriteLibrary::Get("Dot");
}

}  // namespace

Material* GlowMaterial() {
  static Material* material = [] {
    auto* m = new Material("Glow");
    m->blendMode = BlendMode::Additive;
    return m;
  }();
  return material;
}

Image* AddGlow(GameObject& parent, const char* sprite, float across, Color color) {
  GameObject* halo = GameObject::Create("Glow");
  halo->transform().SetParent(&parent.transform(), false);
  halo->transform().SetAsFirstSibling();
  halo->AddComponent<RectTransform>()->sizeDelta = {across, across};
  auto* image = halo->AddComponent<Image>();
  SetSprite(*image, sprite);
  image->material = GlowMaterial();
  image->color = color;
  return image;
}

Material* SetUpSky(Color top, Color bottom, float exponent) {
  // Never destroyed: the renderer holds it between scenes. Its first look is set once; after
  // that the sky's animation owns its values, which a reloaded scene must not disturb.
  static Material* sky = [&] {
    auto* m = new Material("Skybox");
    m->SetColor(kSkyColor1, top);
    m->SetColor(kSkyColor2, bottom);
    m->SetFloat(kSkyExponent, exponent);
    return m;
  }();
  RenderSettings::skybox = sky;
  return sky;
}

void DressSnake(const SnakeObjects& snake) {
  ForTemplateAndCopies<Ball>(snake.factory, DressBall);
  ForTemplateAndCopies<BallFx>(snake.effects, DressEffect);
  ForTemplateAndCopies<BallFx>(snake.breakEffects, DressEffect);
  if (snake.blockBreakEffect)
    if (BallFx* fx = snake.blockBreakEffect->GetComponent<BallFx>()) DressEffect(*fx);
  if (Paddle* paddle = snake.paddle)
    if (Text* label = paddle->valueTextComponent.Get()) {
      StyleNumber(*label, 52, 5);
      label->transform().SetLocalPosition({0, 0.62f, 0});
      GameObject& o = *label->gameObject();
      auto* clearance = o.GetComponent<BallCountClearance>();
      if (!clearance) clearance = o.AddComponent<BallCountClearance>();
      clearance->text = label;
    }
}

void DressLevel() {
  ForTemplateAndCopies<Block>(BlockFactory::Instance(), DressBlock);
  ForTemplateAndCopies<Bar>(BarFactory::Instance(), DressBar);
  ForTemplateAndCopies<Mixer>(MixerFactory::Instance(), DressMixer);
  ForTemplateAndCopies<BallItem>(BallItemFactory::Instance(), DressBallItem);
  ForTemplateAndCopies<Bonus>(BonusFactory::Instance(), DressBonus);
}

}  // namespace korvane
