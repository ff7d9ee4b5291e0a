/*
 * Holds player-layer bodies at a side wall: one that has passed the limit is put back on it, its y
 * and z kept.
 */
#include "snake/side_collider.h"

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "session/main_loop.h"

namespace korvane {

void SideCollider::PushBack(const Collision& collision) {
  GameObject* other = collision.gameObject;
  if (!other || other->layer() != MainLoop::playerLayer) return;
  Vector3 p = other->transform().position();
  Rigidbody* body = collision.rigidbody;
  // The limit is worked out at the first contact and kept for later ones, whatever size their
  // colliders have.
  if (!bumped) {
    const BoxCollider* box = gameObject()->GetComponent<BoxCollider>();
    float halfWall = box ? box->size().x * 0.5f : 0;
    float halfHead = collision.collider ? collision.collider->bounds().size().x * 0.5f : 0;
    float s = direction == SideType::Left ? 1.0f : -1.0f;
    // A left wall at x = -8, 6 wide, and a collider 1 wide give -8 + (3 + 0.5) = -4.5.
    borderPosX = transform().position().x + s * (halfWall + halfHead);
    bumped = true;
  }
  bool beyond = (direction == SideType::Right && p.x > borderPosX) || (direction == SideType::Left && p.x < borderPosX);
  if (beyond && body) body->SetPosition({borderPosX, p.y, p.z});
}

}  // namespace korvane
