#include "platform/core/object.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {
namespace {

using Slot = detail::ObjectSlot;

// Slot 0 is never handed out, so the all-zero handle is always null.
struct SlotTable {
  std::vector<Slot> slots{Slot{}};
  std::vector<uint32_t> free;
  int nextId = 1;
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

ObjectHandle Register(Object* o) {
  SlotTable& t = Table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
    // Every slot may come free at once; the list has room for that while the table grows.
    if (t.free.capacity() < t.slots.capacity()) t.free.reserve(t.slots.capacity());
    detail::objectSlots = t.slots.data();
    detail::objectSlotCount = t.slots.size();
  }
  t.slots[index].object = o;
  return {index, t.slots[index].generation};
}

}  // namespace

Object::Object() : handle_(Register(this)), id_(Table().nextId++) {}
Object::Object(const Object&) : Object() {}

Object::~Object() {
  SlotTable& t = Table();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  // Generation 0 is the null mark; skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(handle_.index);
}

CloneContext::CloneContext() : outer_(active_) { active_ = this; }
CloneContext::~CloneContext() { active_ = outer_; }

void CloneContext::Remap() {
  for (ObjectHandle* slot : noted_) {
    for (const Pair& p : map_) {
      if (p.from == *slot) {
        *slot = p.to;
        break;
      }
    }
  }
  noted_.clear();
}

void FailMissingReference() {
  std::fprintf(stderr, "error: a missing object was used through a reference\n");
  std::abort();
}

}  // namespace korvane
