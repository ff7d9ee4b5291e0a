/*
 * Checked lookup of contact points; the array has two fixed elements, so points[0] is a valid
 * reference even when contactCount is 0.
 */
#include "platform/physics/collision.h"

#include <string>

#include "platform/core/log.h"

namespace korvane {

const ContactPoint& Collision::GetContact(int index) const {
  if (index < 0 || index >= contactCount) {
    Log::Error("Collision::GetContact: index " + std::to_string(index) + " is outside the " +
               std::to_string(contactCount) + " contact points");
    return points[0];
  }
  return points[static_cast<size_t>(index)];
}

}  // namespace korvane
