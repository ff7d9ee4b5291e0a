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
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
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

// Numbers are white with a dark outline, which reads on every block colour and on the sky.
constexpr Color kNumberOutline{0.06f, 0.03f, 0.16f, 0.8f};
constexpr Color kBarColor{0.86f, 0.88f, 1.0f, 0.92f};
constexpr Color kMixerColor{1.0f, 1.0f, 1.0f, 0.95f};
// Ball pickups are the one thing on the field in yellow-green, a hue no block takes.
constexpr Color kPickupColor{0.62f, 1.0f, 0.30f, 1};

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
  // A fire ball's streak lies behind every ball and block, never across the snake's body.
  if (GameObject* streak = ball.trail.Get())
    if (auto* trail = streak->GetComponent<TrailRenderer>()) trail->sortingOrder = -1;
}

void DressBlock(Block& block) {
  if (Image* face = block.colorImage.Get()) SetSprite(*face, "Block");
  if (Text* number = block.valueTextComponent.Get()) StyleNumber(*number, 84, 5);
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

void DressBallItem(BallItem& item) {
  if (Image* image = item.img.Get()) {
    SetSprite(*image, "BallPickup");
    image->color = kPickupColor;
  }
  // The number floats above the pickup, as the snake's count floats above its head.
  if (Text* number = item.valueTextComponent.Get()) {
    StyleNumber(*number, 48, 4);
    number->transform().SetLocalPosition({0, 0.78f, 0});
  }
}

void DressBonus(Bonus& bonus) {
  if (auto* image = bonus.gameObject()->GetComponent<Image>()) SetSprite(*image, "Star");
  if (auto* rect = bonus.gameObject()->GetComponent<RectTransform>()) rect->sizeDelta = {1.2f * U, 1.2f * U};
}

// Effects fly dots.
void DressEffect(BallFx& fx) {
  if (ParticleSystem* particles = fx.particleSystemComponent.Get()) particles->sprite = SpriteLibrary::Get("Dot");
}

}  // namespace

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
