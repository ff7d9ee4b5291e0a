#include "snake/camera_follow_controller.h"

#include "foundation/tuning_file.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "snake/ball.h"
#include "snake/ball_manager.h"
#include "snake/ball_movement.h"

namespace korvane {
namespace {

Ball* Head() {
  BallManager* manager = BallManager::Instance();
  return manager ? manager->MainBall() : nullptr;
}

}  // namespace

void CameraFollowController::ReadTuning(TuningRecord& record) {
  record.Read("smoothTime", smoothTime, Range{0.f, 10.f});
}

void CameraFollowController::Start() {
  // The snake launches its head before this first frame (it is built first); without a head
  // the offset is taken when one appears.
  if (Ball* head = Head(); head && head->movementController) {
    offset = transform().position().y - head->movementController->Position_Visual().y;
    offsetTaken = true;
  }
}

void CameraFollowController::LateUpdate() {
  Ball* head = Head();
  if (!head) return;
  if (!offsetTaken) {
    offset = transform().position().y - head->transform().position().y;
    offsetTaken = true;
  }
  Vector3 p = transform().position();
  float y = Mathf::SmoothDamp(p.y - offset, head->transform().position().y, currentVelocity, smoothTime,
                              std::numeric_limits<float>::infinity(), Time::deltaTime()) +
            offset;
  transform().SetPosition({p.x, y, p.z});
}

}  // namespace korvane
