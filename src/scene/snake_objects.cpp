#include "scene/snake_objects.h"

#include "foundation/tuning_file.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "snake/ball.h"
#include "snake/ball_factory.h"
#include "snake/ball_fx_factory.h"
#include "snake/ball_manager.h"
#include "snake/ball_movement.h"
#include "snake/ball_movement_manager.h"
#include "snake/block_break_fx_factory.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

// The one ball every pooled ball copies: picture, body, collider, mover.
Ball* MakeBallTemplate(TuningFile& snake, Transform& parent) {
  float radius = 0.3f;
  float mass = 1;
  snake.Record("BallTemplate").Read("radius", radius, Range{0.05f, 50.f}).Read("mass", mass, Range{0.001f, 1000.f});

  GameObject* o = GameObject::Create("Ball");
  o->transform().SetParent(&parent, false);
  o->SetTag(std::string(Ball::BallTag));
  auto* body = o->AddComponent<Rigidbody>();
  body->SetMass(mass);
  body->SetUseGravity(false);
  body->SetFreezeRotation(true);
  body->SetCollisionDetection(CollisionDetection::Continuous);
  auto* collider = o->AddComponent<SphereCollider>();
  collider->SetRadius(radius);
  auto* image = o->AddComponent<Image>();
  auto* mover = o->AddComponent<BallMovement>();
  mover->body = body;
  mover->playerCollider = collider;
  mover->ReadTuning(snake.Record("BallMovement"));
  auto* ball = o->AddComponent<Ball>();
  ball->movementController = mover;
  ball->rb = body;
  ball->col = collider;
  ball->img = image;
  // The streak behind a fire ball; a ball that serves in the snake loses it for good.
  GameObject* streak = GameObject::Create("Trail");
  streak->transform().SetParent(&o->transform(), false);
  auto* trail = streak->AddComponent<TrailRenderer>();
  // Thinner and shorter than the ball, so that the balls of a volley, launched 0.015 s
  // apart, still read as balls rather than as one solid column.
  trail->startWidth = radius;
  trail->time = 0.15f;
  ball->trail = streak;
  ball->BouncyBall.bounciness = 1;
  ball->BouncyBall.friction = 0;
  snake.Record("Ball").Read("mainBallOrange", ball->mainBallOrange);
  return ball;
}

// The mark of a ball's hit on a block: a quick spray of a few dots, gone in under half a second.
BallFx* MakeBallFxTemplate(Transform& parent) {
  GameObject* o = GameObject::Create("BallFx");
  o->transform().SetParent(&parent, false);
  auto* particles = o->AddComponent<ParticleSystem>();
  particles->main.duration = 0.1f;
  particles->main.startLifetime = {0.2f, 0.4f};
  particles->main.startSpeed = {2, 5};
  particles->main.startSize = {0.08f, 0.16f};
  particles->main.gravityModifier = 0.5f;
  particles->main.maxParticles = 12;
  particles->emission.bursts[0] = {0, 8};
  particles->shape.directionDegrees = -90;  // away from the block, back down the ball's path
  particles->shape.spreadDegrees = 120;
  particles->endSizeFactor = 0.3f;
  auto* fx = o->AddComponent<BallFx>();
  fx->particleSystemComponent = particles;
  return fx;
}

// A block's break: a wider, slower burst than a hit's, in the block's colour, gone in about
// 0.6 s. Switched off: only its copies play.
GameObject* MakeBlockBreakFxTemplate() {
  GameObject* o = GameObject::Create("BlockBreakFx");
  o->SetActive(false);
  auto* particles = o->AddComponent<ParticleSystem>();
  particles->main.duration = 0.1f;
  particles->main.startLifetime = {0.35f, 0.6f};
  particles->main.startSpeed = {2, 6};
  particles->main.startSize = {0.12f, 0.24f};
  particles->main.gravityModifier = 0.3f;
  particles->main.maxParticles = 20;
  particles->emission.bursts[0] = {0, 20};
  particles->shape.radius = 0.3f;  // from the whole face of the block, not its centre
  particles->endSizeFactor = 0.2f;
  auto* fx = o->AddComponent<BallFx>();
  fx->particleSystemComponent = particles;
  return o;
}

// The balls' picture material while they cycle the star's colours: additive, so that the
// colours glow over the sky. One for the whole process: materials are assets, and the balls of
// every scene load share it.
Material* InvincibleBallMaterial() {
  static Material* material = [] {
    auto* m = new Material("InvinsibleMat");
    m->blendMode = BlendMode::Additive;
    return m;
  }();
  return material;
}

}  // namespace

SnakeObjects BuildSnakeObjects(TuningFile& snake, Vector3 start) {
  SnakeObjects out;

  GameObject* managers = GameObject::Create("BallMovementManager");
  out.movementManager = managers->AddComponent<BallMovementManager>();
  out.movementManager->ReadTuning(snake.Record("BallMovementManager"));
  out.ballManager = GameObject::Create("BallManager")->AddComponent<BallManager>();
  out.ballManager->InvinsibleMat = InvincibleBallMaterial();

  // The pool is filled when its object switches on, once the template and size are set.
  GameObject* pool = GameObject::Create("BallFactory");
  pool->SetActive(false);
  GameObject* balls = GameObject::Create("Balls");
  GameObject* head = GameObject::Create("Head");
  out.factory = pool->AddComponent<BallFactory>();
  out.factory->size = 60;
  const Range poolSize{0, PoolBase::kMaxTunedSize};
  snake.Record("BallFactory").Read("size", out.factory->size, poolSize).Read("warmSize", out.factory->warmSize, poolSize);
  out.factory->ballsRoot = &balls->transform();
  out.factory->headRoot = &head->transform();
  out.factory->model = MakeBallTemplate(snake, pool->transform());
  pool->SetActive(true);

  GameObject* fxPool = GameObject::Create("BallFxFactory");
  fxPool->SetActive(false);
  out.effects = fxPool->AddComponent<BallFxFactory>();
  out.effects->size = 40;
  snake.Record("BallFxFactory").Read("size", out.effects->size, poolSize).Read("warmSize", out.effects->warmSize, poolSize);
  out.effects->blockFxsRoot = &GameObject::Create("BlockFxs")->transform();
  out.effects->model = MakeBallFxTemplate(fxPool->transform());
  fxPool->SetActive(true);
  out.blockBreakEffect = MakeBlockBreakFxTemplate();
  GameObject* breakPool = GameObject::Create("BlockBreakFxFactory");
  breakPool->SetActive(false);
  out.breakEffects = breakPool->AddComponent<BlockBreakFxFactory>();
  out.breakEffects->size = 16;
  snake.Record("BlockBreakFxFactory").Read("size", out.breakEffects->size, poolSize);
  out.breakEffects->burstsRoot = &GameObject::Create("BlockBreakFxs")->transform();
  out.breakEffects->model = out.blockBreakEffect->GetComponent<BallFx>();
  breakPool->SetActive(true);

  GameObject* snakeObject = GameObject::Create("Paddle");
  snakeObject->transform().SetPosition(start);
  GameObject* label = GameObject::Create("BallCount");
  label->transform().SetParent(&snakeObject->transform(), false);
  label->transform().SetLocalPosition({0, 0.55f, 0});
  auto* text = label->AddComponent<Text>();
  text->fontSize = 32;
  out.paddle = snakeObject->AddComponent<Paddle>();
  out.paddle->valueTextComponent = text;
  out.paddle->ReadTuning(snake.Record("Paddle"));
  return out;
}

}  // namespace korvane
