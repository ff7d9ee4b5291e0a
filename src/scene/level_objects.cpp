/*
 * Builds the level's objects in code: the tuning holder, the colour manager, the spawner, and five
 * factories, each with a template to copy. BuildLevelObjects is the entry; it readies the spawner
 * first and then calls MakeFactory once per kind, handing it the Make function that hangs the
 * template under the factory's own object. The spawner and the factories are created switched off,
 * filled, and switched on last, so the steps between the two SetActive calls must stay between
 * them. Colliders and pictures take their sizes from the same constants.
 */
#include "scene/level_objects.h"

#include <string>

#include "foundation/tuning_file.h"
#include "level/block_color_manager.h"
#include "level/level_factories.h"
#include "level/spawn_manager.h"
#include "level/spawner.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "session/layer_names.h"

namespace korvane {
namespace {

// Sizes in world units (picture rectangles count in hundredths of one, as all world UI does).
// A block fills its cell but for a hairline, so that a barrage is a wall.
constexpr float kBlockSize = 1.94f;
// Turns a world length into a picture length, so that a collider and its image follow from one
// constant: the block's 1.94 becomes a picture of 194.
constexpr float U = kUiUnitsPerWorldUnit;
constexpr float kPickupRadius = 0.45f;
constexpr float kPaddleWidth = 0.3f;

// The layer is copied once, at creation, so the parent needs its own layer before it gets
// children, as TemplateRoot sees to.
GameObject* Child(GameObject* parent, const char* name, Vector3 local = {}) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetParent(&parent->transform(), false);
  o->transform().SetLocalPosition(local);
  o->SetLayer(parent->layer());
  return o;
}

// Finds the layer by name, so DeclarePhysicsLayers must have named the layers by now;
// BuildMainScene calls it first.
GameObject* TemplateRoot(GameObject* pool, const char* name) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetParent(&pool->transform(), false);
  o->SetLayer(LayerMask::NameToLayer(LayerNames::Level));
  return o;
}

Text* Label(GameObject* parent, int fontSize) {
  auto* text = Child(parent, "Value")->AddComponent<Text>();
  text->fontSize = fontSize;
  return text;
}

// Collider, face and Block share the root object, while the number is a child. The Block is given
// pointers to its own parts here.
Block* MakeBlock(GameObject* pool) {
  GameObject* o = TemplateRoot(pool, "Block");
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize({kBlockSize, kBlockSize, 0});
  o->AddComponent<RectTransform>()->sizeDelta = {kBlockSize * U, kBlockSize * U};
  auto* face = o->AddComponent<Image>();
  auto* block = o->AddComponent<Block>();
  block->boxCollider = box;
  block->colorImage = face;
  block->valueTextComponent = Label(o, 40);
  return block;
}

Bar* MakeBar(GameObject* pool) {
  GameObject* o = TemplateRoot(pool, "Bar");
  auto* box = o->AddComponent<BoxCollider>();
  GameObject* picture = Child(o, "Picture");
  auto* rect = picture->AddComponent<RectTransform>();
  picture->AddComponent<Image>();
  auto* bar = o->AddComponent<Bar>();
  bar->boxCollider = box;
  bar->imageRect = rect;
  // Neither the box nor the picture was given a size above, so this call comes once both pointers
  // are set.
  bar->OnSizeChange();
  return bar;
}

Mixer* MakeMixer(GameObject* pool) {
  GameObject* o = TemplateRoot(pool, "Mixer");
  // Kinematic: the spin and slide tweens drive the body, which sweeps the balls aside.
  auto* body = o->AddComponent<Rigidbody>();
  body->SetBodyType(RigidbodyType::Kinematic);
  body->SetUseGravity(false);
  // The hub is a picture without a collider; what the balls meet is the paddle's box.
  Child(o, "Hub")->AddComponent<Image>();
  GameObject* paddle = Child(o, "Paddle");
  // Picture and collider share both measures, so a change of Mixer::kLongLength keeps them
  // matched.
  paddle->AddComponent<RectTransform>()->sizeDelta = {kPaddleWidth * U, Mixer::kLongLength * U};
  paddle->AddComponent<Image>();
  paddle->AddComponent<BoxCollider>()->SetSize({kPaddleWidth, Mixer::kLongLength, 0});
  return o->AddComponent<Mixer>();
}

BallItem* MakeBallItem(GameObject* pool) {
  GameObject* o = TemplateRoot(pool, "BallItem");
  auto* trigger = o->AddComponent<SphereCollider>();
  trigger->SetRadius(kPickupRadius);
  // As a trigger it reports the touch but does not push the ball off its course.
  trigger->SetIsTrigger(true);
  // The picture is as wide as the trigger's diameter: 2 × 0.45 = 0.9 world units.
  o->AddComponent<RectTransform>()->sizeDelta = {2 * kPickupRadius * U, 2 * kPickupRadius * U};
  auto* image = o->AddComponent<Image>();
  auto* item = o->AddComponent<BallItem>();
  item->img = image;
  item->valueTextComponent = Label(o, 32);
  // Marks the upper edge, one radius above the centre.
  item->top = &Child(o, "top", {0, kPickupRadius, 0})->transform();
  return item;
}

// Built like the ball item, but with no number on it and without handing its image to the
// component.
Bonus* MakeBonus(GameObject* pool) {
  GameObject* o = TemplateRoot(pool, "Bonus");
  auto* trigger = o->AddComponent<SphereCollider>();
  trigger->SetRadius(kPickupRadius);
  trigger->SetIsTrigger(true);
  o->AddComponent<RectTransform>()->sizeDelta = {2 * kPickupRadius * U, 2 * kPickupRadius * U};
  o->AddComponent<Image>();
  auto* bonus = o->AddComponent<Bonus>();
  bonus->top = &Child(o, "top", {0, kPickupRadius, 0})->transform();
  return bonus;
}

// A factory's pool fills when its object switches on, once the template and size are set.
template <typename Factory, typename Make>
Factory* MakeFactory(TuningFile& spawn, const char* name, int size, Make make, Transform& canvas) {
  GameObject* pool = GameObject::Create(name);
  pool->SetActive(false);
  auto* factory = pool->AddComponent<Factory>();
  factory->size = size;
  // The size passed in stands first and the record is read over it, within 0 and kMaxTunedSize.
  // This must happen before the switch-on below, which fills the pool.
  spawn.Record(name).Read("size", factory->size, Range{0, PoolBase::kMaxTunedSize});
  // Placed objects go under the canvas and not under the pool; "BlockFactory" files its own under
  // "BlockFactoryItems".
  GameObject* container = GameObject::Create(std::string(name) + "Items");
  container->transform().SetParent(&canvas, false);
  factory->container = &container->transform();
  factory->model = make(pool);
  pool->SetActive(true);
  return factory;
}

}  // namespace

LevelObjects BuildLevelObjects(TuningFile& spawn, Transform& view, Transform& canvas) {
  LevelObjects out;
  out.tuning = GameObject::Create("SpawnManager")->AddComponent<SpawnManager>();
  GameObject::Create("BlockColorManager")->AddComponent<BlockColorManager>();

  GameObject* generator = GameObject::Create("Spawner");
  generator->SetActive(false);  // tuned before its first frame starts the level
  generator->transform().SetParent(&view, false);
  // A world position, set after the parent: the spawner takes the camera's height but stays at x 0
  // and z 0, wherever the camera stands on those axes. From then on it moves with the camera as
  // its child.
  generator->transform().SetPosition({0, view.position().y, 0});
  out.spawner = generator->AddComponent<Spawner>();
  out.spawner->ReadTuning(spawn.Record("Spawner"));
  // Must follow the spawner's own reading, since column() is handed on to the second record.
  out.tuning->ReadTuning(spawn.Record("SpawnManager"), out.spawner->column());
  generator->SetActive(true);

  // The spawner is already on, but it starts the level in its first frame, when these pools exist.
  // The numbers are the pool sizes before tuning.
  MakeFactory<BlockFactory>(spawn, "BlockFactory", 48, MakeBlock, canvas);
  MakeFactory<BarFactory>(spawn, "BarFactory", 16, MakeBar, canvas);
  MakeFactory<MixerFactory>(spawn, "MixerFactory", 6, MakeMixer, canvas);
  MakeFactory<BallItemFactory>(spawn, "BallItemFactory", 12, MakeBallItem, canvas);
  MakeFactory<BonusFactory>(spawn, "BonusFactory", 4, MakeBonus, canvas);
  return out;
}

}  // namespace korvane
