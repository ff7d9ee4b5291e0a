#pragma once
// Engine objects and the checked references every holder other than the owner keeps.
//
// Every engine object sits in one slot of a process-wide slot table. A `Ref` holds the slot
// index and the slot's generation; when the object is freed the generation moves on, so an
// old `Ref` resolves to nothing instead of to whatever lives in the slot next.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace korvane {

struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means null
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  // A copy is a new engine object: it gets its own id and slot.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Process-unique and never reused, so tween ids such as "BonusSpin" + id stay distinct.
  int GetInstanceID() const { return id_; }
  ObjectHandle Handle() const { return handle_; }

  // Looks up a live object; null for a null handle and for a freed object.
  static Object* Resolve(ObjectHandle handle);

 private:
  ObjectHandle handle_;
  int id_;
};

namespace detail {
// The slot table as Resolve reads it. Every reference read goes through it (hundreds of
// thousands a second in play), so the lookup is inline and reads no guarded static.
// A slot's generation is never 0, so a null handle never matches one.
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
inline const ObjectSlot* objectSlots = nullptr;
inline size_t objectSlotCount = 0;
}  // namespace detail

inline Object* Object::Resolve(ObjectHandle h) {
  if (h.index >= detail::objectSlotCount) return nullptr;
  const detail::ObjectSlot& s = detail::objectSlots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

// While a template tree is copied, every `Ref` copied is noted here so that references into
// the copied tree can be pointed at the copy afterwards.
class CloneContext {
 public:
  CloneContext();
  ~CloneContext();
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  static void Note(ObjectHandle* slot) {
    if (active_) active_->noted_.push_back(slot);
  }
  void Map(ObjectHandle from, ObjectHandle to) { map_.push_back({from, to}); }
  // Points every noted reference whose target was copied at the copy.
  void Remap();

 private:
  struct Pair {
    ObjectHandle from, to;
  };
  static inline CloneContext* active_ = nullptr;
  CloneContext* outer_;
  std::vector<ObjectHandle*> noted_;
  std::vector<Pair> map_;
};

class Transform;
class GameObject;
namespace detail {
// A transform lives inside its scene object, so a reference to it is a reference to that object.
ObjectHandle HandleOfTransform(const Transform* t);
Transform* TransformOf(Object* o);
}  // namespace detail

// A checked reference: reads as missing once its object has been freed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : handle_(HandleOf(p)) {}
  Ref(const Ref& o) : handle_(o.handle_) { CloneContext::Note(&handle_); }
  // Cannot fail (short of memory in a template copy), so that a callback capturing a Ref is
  // kept in place rather than on the heap.
  Ref(Ref&& o) noexcept : handle_(o.handle_) { CloneContext::Note(&handle_); }
  Ref& operator=(Ref&& o) noexcept = default;
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}
  Ref& operator=(const Ref& o) = default;
  Ref& operator=(T* p) {
    handle_ = HandleOf(p);
    return *this;
  }

  T* Get() const {
    Object* o = Object::Resolve(handle_);
    if (!o) return nullptr;
    if constexpr (std::is_same_v<T, Transform>) {
      return detail::TransformOf(o);
    } else {
      return static_cast<T*>(o);
    }
  }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsMissing() const { return Get() == nullptr; }
  void Reset() { handle_ = {}; }
  ObjectHandle Handle() const { return handle_; }
  // Same target; two missing references are equal.
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  static ObjectHandle HandleOf(const T* p) {
    if (!p) return {};
    if constexpr (std::is_same_v<T, Transform>) {
      return detail::HandleOfTransform(p);
    } else {
      return p->Handle();
    }
  }
  ObjectHandle handle_;
};

[[noreturn]] void FailMissingReference();

template <typename T>
T* Ref<T>::operator->() const {
  T* p = Get();
  if (!p) FailMissingReference();
  return p;
}

// Tween callbacks capture Refs and keep a capture in place only if moving it cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Ref<Object>>);

}  // namespace korvane
