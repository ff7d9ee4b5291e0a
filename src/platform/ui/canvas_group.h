#pragma once
// One opacity and two input switches for a whole UI subtree: the opacity multiplies down the
// tree, and a subtree is interactable (and blocks pointer rays) only while every group above
// it says so, unless a group ignores its parents.
#include "platform/core/component.h"

namespace korvane {

class GameObject;

class CanvasGroup : public Component {
  KORVANE_COMPONENT(CanvasGroup)
 public:
  DrawRole drawRole() const override { return DrawRole::CanvasGroup; }
  float alpha = 1;
  bool interactable = true;     // buttons answer; off, the subtree catches the pointer but does nothing
  bool blocksRaycasts = true;   // off, the pointer passes through the subtree to what lies below
  bool ignoreParentGroups = false;
};

// Whether the enabled groups on this object and above let it be interacted with.
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace korvane
