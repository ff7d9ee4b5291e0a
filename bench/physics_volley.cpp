// The heaviest physics load of play: a 100-ball snake climbing through a field of blocks while it
// fires 25-ball volleys every 0.2 s, each ball a dynamic body flying for seconds. Measures one
// 60 Hz frame (two physics steps) and the heap allocations per step once warm.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "scene/physics_layers.h"

namespace korvane {
namespace {

constexpr int kSnakeBalls = 100;
constexpr int kVolley = 25;
constexpr float kVolleyEverySeconds = 0.2f;
constexpr int kColumns = 6, kRows = 8;
constexpr float kCell = 1.8f;

int Layer(const char* name) { return LayerMask::NameToLayer(name); }

// A block puts away every fire ball that touches it, as a hit does.
class BenchBlock final : public Component {
  KORVANE_COMPONENT(BenchBlock)

 public:
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    if (c.gameObject->layer() != Layer("FireBalls")) return;
    ++hits;
    c.gameObject->SetActive(false);
  }
};

// The snake, the volleys and the recycling of what falls behind, in one component.
class BenchPlay final : public Component {
  KORVANE_COMPONENT(BenchPlay)

 public:
  GameObject* head = nullptr;
  std::vector<GameObject*> body, pool, blocks;
  GameObject* walls = nullptr;
  float untilVolley = 0;
  long long launched = 0;

 protected:
  void FixedUpdate() override { head->GetComponent<Rigidbody>()->SetVelocity({0, 7, 0}); }

  void Update() override {
    float headY = head->transform().position().y;
    untilVolley -= Time::deltaTime();
    if (untilVolley <= 0) {
      untilVolley += kVolleyEverySeconds;
      int fired = 0;
      for (GameObject* ball : pool) {
        if (fired == kVolley) break;
        if (ball->activeSelf()) continue;
        ball->transform().SetPosition({Random::Range(-0.2f, 0.2f), headY + 1, 0});
        ball->SetActive(true);
        ball->GetComponent<Rigidbody>()->AddImpulse({Random::Range(-5.0f, 5.0f), 90, 0});
        ++fired;
      }
      launched += fired;
    }
    for (GameObject* ball : pool)
      if (ball->activeSelf() && ball->transform().position().y < headY - 12) ball->SetActive(false);
    // Rows that fall behind move up above the field, as the level's pools place them again.
    for (GameObject* block : blocks) {
      Vector3 p = block->transform().position();
      if (p.y < headY - 6) block->transform().SetPosition({p.x, p.y + kRows * kCell * 1.5f, 0});
    }
  }

  void LateUpdate() override {
    // The body lies along the trail (here straight below the head); its colliders are off.
    Vector3 h = head->transform().position();
    for (size_t i = 0; i < body.size(); ++i)
      body[i]->transform().SetPosition({h.x, h.y - 0.45f * static_cast<float>(i + 1), 0});
    walls->transform().SetPosition({0, h.y, 0});
  }
};

GameObject* MakeBall(const char* name, int layer, bool gravity, float mass) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->SetTag("Ball");
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(gravity);
  rb->SetMass(mass);
  rb->SetFreezeRotation(true);
  auto* col = go->AddComponent<SphereCollider>();
  col->SetRadius(0.2f);
  col->SetMaterial({0.8f, 0, PhysicsMaterial::Combine::Maximum});
  return go;
}

GameObject* MakeBox(const char* name, Vector3 at, Vector3 size, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent) go->transform().SetParent(parent, false);
  go->transform().SetLocalPosition(at);
  go->SetLayer(Layer("Level"));
  go->AddComponent<BoxCollider>()->SetSize(size);
  return go;
}

void BM_PhysicsVolleys(benchmark::State& state) {
  Engine engine;
  Physics::Attach(engine);
  Random::Seed(7);
  DeclarePhysicsLayers();  // the game's layer names
  const int fire = Layer("FireBalls"), player = Layer("Player"), balls = Layer("DefaultBalls");
  Physics::SetLayerCollision(fire, fire, false);
  Physics::SetLayerCollision(fire, player, false);
  Physics::SetLayerCollision(fire, balls, false);
  for (int l = 0; l < LayerMask::kLayerCount; ++l) Physics::SetLayerCollision(balls, l, false);

  GameObject* root = GameObject::Create("play");
  auto* play = root->AddComponent<BenchPlay>();
  play->head = MakeBall("head", player, false, 1);
  for (int i = 0; i < kSnakeBalls - 1; ++i) {
    GameObject* b = MakeBall("body", balls, false, 1);
    b->GetComponent<SphereCollider>()->SetEnabled(false);
    play->body.push_back(b);
  }
  for (int i = 0; i < 400; ++i) {
    GameObject* b = MakeBall("fire", fire, true, 5);
    b->SetActive(false);
    play->pool.push_back(b);
  }
  // A field of blocks with a free column in the middle for the head.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      float x = (static_cast<float>(col) - 2.5f) * kCell;
      if (col == 2 || col == 3) x += col == 2 ? -0.6f : 0.6f;
      GameObject* b = MakeBox("block", {x, 4 + static_cast<float>(row) * kCell * 1.5f, 0}, {kCell - 0.1f, kCell - 0.1f, 0});
      b->AddComponent<BenchBlock>();
      play->blocks.push_back(b);
    }
  play->walls = GameObject::Create("walls");
  MakeBox("left", {-8.4f, 0, 0}, {6, 19.2f, 0}, &play->walls->transform());
  MakeBox("right", {8.4f, 0, 0}, {6, 19.2f, 0}, &play->walls->transform());

  for (int i = 0; i < 600; ++i) engine.Frame(1.0f / 60);  // ten seconds: the volleys reach their steady count
  long long allocsBefore = HeapCounter::Allocations();
  long long frames = 0, inFlight = 0;
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    ++frames;
    for (GameObject* b : play->pool) inFlight += b->activeSelf();
  }
  double steps = static_cast<double>(frames) * (1.0f / 60) / Physics::kStepSeconds;
  state.counters["allocs_per_step"] = static_cast<double>(HeapCounter::Allocations() - allocsBefore) / steps;
  state.counters["fire_balls_in_flight"] = static_cast<double>(inFlight) / static_cast<double>(frames);
  state.counters["us_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsVolleys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
