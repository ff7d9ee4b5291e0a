#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the ordered
// children, whose order is also the draw order of sprites and UI.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace korvane {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) { Changed(); }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Moved();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    Changed();
  }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  Transform* parent() const;
  // Re-parents; with keepWorld the world position, rotation and scale stay, otherwise the
  // local values do. A null parent makes this a root. Cycles are refused.
  void SetParent(Transform* newParent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Room for this many children: a pool's container is sized when its pool grows, not when a
  // new peak of copies is filed under it in play.
  void ReserveChildren(size_t count) {
    if (children_.capacity() < count) children_.reserve(std::max(count, 2 * children_.capacity()));
  }
  Transform* GetChild(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;
  Transform* Find(std::string_view childName) const;

  // Change stamps, for those that keep something derived from the world pose (the physics
  // bodies): every change of a transform's position, rotation, scale or parent takes a new
  // value of one process-wide counter. A world pose is unchanged since stamp S exactly when
  // WorldStamp() <= S, which is a walk up the parents reading integers, not a world pose.
  static uint64_t Stamp() { return stampCounter_; }
  uint64_t WorldStamp() const { return NewestUp(&Transform::changed_); }
  // The same for the changes other than a move (rotation, scale, parent): what the world
  // rotation and the lossy scale are made of. A ball in flight moves every step; its shape in
  // the simulation depends on its scale only.
  uint64_t FormStamp() const { return NewestUp(&Transform::formChanged_); }

 private:
  friend class GameObject;
  friend class Engine;
  // The newest of this stamp over this transform and its parents.
  uint64_t NewestUp(uint64_t Transform::*stamp) const;
  void Moved() { changed_ = ++stampCounter_; }
  void Changed() { formChanged_ = changed_ = ++stampCounter_; }

  static inline uint64_t stampCounter_ = 0;
  GameObject* owner_;
  GameObject* parent_ = nullptr;
  uint64_t changed_ = 0;
  uint64_t formChanged_ = 0;
  std::vector<GameObject*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  // The world position as last worked out, and the stamp it was worked out at (0: never).
  mutable Vector3 position_;
  mutable uint64_t positionAt_ = 0;
};

}  // namespace korvane
