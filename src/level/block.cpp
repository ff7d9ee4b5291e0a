/*
 * Keeps a block's number and turns ball contacts into score, events and finally its removal.
 * UpdateCollision filters contacts and informs the ball, then Hit lowers the value and either
 * refreshes the face or calls Kill. Kill may leave a ball pickup behind before the block goes back
 * to its pool. Place must start each use, since it renews the placement number and the fire-ball
 * flag that these steps rely on.
 */
#include "level/block.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/ball_item.h"
#include "level/block_color_manager.h"
#include "level/level_factories.h"
#include "level/session_link.h"
#include "level/spawn_manager.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "session/game_events.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "snake/ball.h"
#include "snake/ball_manager.h"
#include "snake/ball_movement_manager.h"

namespace korvane {

void Block::SetValue(int32_t v) {
  if (v == value) return;
  value = v;
  OnValueChange();
}

void Block::Place(int32_t v) {
  placement = ++placements;
  hitOnlyByFireBall = true;
  SetValue(v);
  originalValue = v;  // also when the resting block already showed this number
}

float Block::Extent() const {
  const BoxCollider* box = boxCollider.Get();
  return box ? box->size().y / 2 : 0;
}

// An originalValue of -1 or less counts as unset and takes the first positive value: SetValue(5)
// stores 5, and a later drop to 4 leaves it at 5.
void Block::OnValueChange() {
  if (Text* text = valueTextComponent.Get()) text->SetText(std::to_string(value));
  if (const BlockColorManager* colors = BlockColorManager::Instance()) blockColor = colors->GetBlockColor(value);
  if (Image* face = colorImage.Get()) face->color = blockColor;
  if (value >= 1 && originalValue <= -1) originalValue = value;
}

void Block::UpdateCollision(const Collision& collision) {
  // A block broken earlier in the same step's contacts is resting: it takes no more balls.
  if (PoolInstanceIsDestroyed() || !isActiveAndEnabled() || collision.contactCount < 1) return;
  // A normal of (0.6, 0.8) passes the test below, (0.8, 0.6) is a side touch, and an exact
  // diagonal is refused too.
  const ContactPoint& contact = collision.GetContact(0);
  // The normal points from the ball towards the block: a touch from below, not the side.
  if (!(contact.normal.y > 0 && std::fabs(contact.normal.x) < std::fabs(contact.normal.y))) return;
  if (!collision.gameObject || !collision.gameObject->CompareTag(ballTag)) return;
  Ball* ball = collision.gameObject->GetComponent<Ball>();
  if (!ball) return;

  const bool invincible = MainLoop::IsInvincible();
  if (!invincible || ball->type == BallType::FireBall) {
    if (BallMovementManager* movers = BallMovementManager::Instance()) movers->NotifyBallHitBlock(this);
    if (!invincible) {
      // Called before Hit below, so the ball gets the colour the block had when struck, not the
      // one for the lowered value.
      ball->Hit(this, placement, contact.point, blockColor);
    } else if (LowCollisionOnInvincible) {
      if (Rigidbody* body = ball->rb.Get()) body->SetCollisionDetection(CollisionDetection::Discrete);
    }
    // One ordinary ball is enough to rule out the pickup drop in Kill for the rest of this
    // placement.
    if (ball->type != BallType::FireBall) hitOnlyByFireBall = false;
  } else if (value != 0) {
    // The star's snake ploughs through: the block goes at once, scoring the star's 4.
    value = 0;
    OnValueChange();
  }
  Hit();
}

// Takes 1 normally and 4 during invincibility, and scores the full amount even when less was left:
// a fire ball on a 2 then scores 4 and leaves -2, which breaks the block.
void Block::Hit() {
  const int amount = MainLoop::IsInvincible() ? 4 : 1;
  value -= amount;
  if (ScoreManager* score = ScoreManager::Instance()) score->AddScore(amount);
  // Read before Kill, which restores the parent and pools the block; both events need the place
  // where it was struck.
  const Vector3 where = transform().position();
  if (value <= 0) {
    Kill(true);
    GameEvents::OnBlockBroken.Fire(originalValue, where);
  } else {
    OnValueChange();
    GameEvents::OnBlockHit.Fire(value, where);
  }
}

void Block::Kill(bool withEffect) {
  static const bool registered = (Engine::RegisterStaticReset(&Block::ResetStatics), true);
  (void)registered;
  ++blocksBroken;
  // The random draw comes last, so it is made only when the other conditions hold.
  if (hitOnlyByFireBall && MainLoop::CurrentState() == GameState::Playing && !MainLoop::IsInvincible() &&
      Random::Value() < LevelSession::DropBallItemDensity()) {
    if (BallItemFactory* items = BallItemFactory::Instance()) {
      BallItem* item = items->CreateBallItem();
      const SpawnManager* tuning = SpawnManager::Instance();
      int drawn = tuning ? Random::RangeInclusive(tuning->minBallValue, tuning->maxBallValue) : 1;
      // The pickup is never worth more than the block was: an original 3 with 5 drawn gives 3.
      item->SetValue(std::min(originalValue, drawn));
      item->transform().SetPosition(transform().position());
      item->fireSensible = false;
      item->scaleInAfterDelay(0);
    }
  }
  if (withEffect) createKillVFX(transform().position(), originalValue);
  RestoreParentBeforeDestroyPoolInstance();
  DestroyPoolInstance();
}

void Block::createKillVFX(Vector3 position, int32_t originalValue) {
  LevelSession::PlayBlockBreakEffect(position, originalValue);
}

// Changes only the look: value and blockColor stay, and the next OnValueChange puts the number and
// its colour back.
void Block::setAsBomb() {
  if (Image* face = colorImage.Get()) {
    Color c = BallManager::Instance() ? BallManager::Instance()->highlightColor : Color::White();
    c.a = 1;
    face->color = c;
  }
  if (Text* text = valueTextComponent.Get()) text->SetText("?");
}

}  // namespace korvane
