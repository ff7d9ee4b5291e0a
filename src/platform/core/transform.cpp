/*
 * Computes world poses in a tree whose nodes store position, rotation and scale relative to their
 * parent. Reads walk up the parents; SetPosition and SetRotation convert a world value back to a
 * local one, then report it through Moved or Changed. Parent and child links both go through the
 * owning GameObject, and SetParent updates the two directions together.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace korvane {

namespace {
// A zero scale cannot be undone, so that axis gives 0 rather than infinity or NaN.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Vector3 Transform::TransformPoint(Vector3 p) const {
  Vector3 inParent = localPosition_ + localRotation_ * localScale_.Scaled(p);
  return parent_ ? parent_->transform().TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint: the recursion first brings w into the parent's space, then position,
// rotation and scale come off in that order. With localPosition_.x 10, scale 2 and no rotation or
// parent, x = 12 gives (12 - 10) / 2 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
  Vector3 inParent = parent_ ? parent_->transform().InverseTransformPoint(w) : w;
  Vector3 r = localRotation_.Inverse() * (inParent - localPosition_);
  return {SafeDiv(r.x, localScale_.x), SafeDiv(r.y, localScale_.y), SafeDiv(r.z, localScale_.z)};
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  // Asked many times a step (bodies, trails, the hash) of poses that mostly stay: the stamps
  // tell whether the last one still holds, for a walk reading integers.
  if (positionAt_ && WorldStamp() <= positionAt_) return position_;
  position_ = parent_->transform().TransformPoint(localPosition_);
  // With 7 saved here, a WorldStamp() of 7 still reuses position_, while 8 recomputes it.
  positionAt_ = stampCounter_;
  return position_;
}

void Transform::SetPosition(Vector3 w) {
  localPosition_ = parent_ ? parent_->transform().InverseTransformPoint(w) : w;
  Moved();
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->transform().rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion w) {
  localRotation_ = parent_ ? parent_->transform().rotation().Inverse() * w : w;
  Changed();
}

uint64_t Transform::NewestUp(uint64_t Transform::*stamp) const {
  uint64_t newest = this->*stamp;
  for (const GameObject* p = parent_; p; p = p->transform().parent_) newest = std::max(newest, p->transform().*stamp);
  return newest;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated,
// unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  return parent_ ? parent_->transform().lossyScale().Scaled(localScale_) : localScale_;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[static_cast<size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->transform().children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), owner_) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->transform().children_;
  sib.erase(std::find(sib.begin(), sib.end(), owner_));
  // The range is taken after the removal: moving the first of three children to index 3 clamps to
  // 2, the end. SetAsLastSibling relies on this.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, owner_);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->transform().childCount());
}

// A transform counts as its own child here, which also stops SetParent from parenting it to
// itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view childName) const {
  for (GameObject* c : children_)
    if (c->name() == childName) return &c->transform();
  return nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  GameObject* target = newParent ? newParent->owner_ : nullptr;
  if (target == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // The world pose must be read before parent_ changes, since it is computed through the old
  // parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  if (parent_) {
    auto& sib = parent_->transform().children_;
    sib.erase(std::find(sib.begin(), sib.end(), owner_));
  }
  parent_ = target;
  Changed();
  if (parent_) parent_->transform().children_.push_back(owner_);
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = parent_ ? parent_->transform().lossyScale() : Vector3::One();
    localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
  }
  owner_->PropagateActive(parent_ ? parent_->activeInHierarchy() : true);
}

}  // namespace korvane
