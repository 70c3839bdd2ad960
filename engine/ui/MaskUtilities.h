#pragma once
// How masks find each other and what they mask:
//   - the stencil depth of an object: the running stencil masks on its ancestors (not on the
//     object itself) up to and including the given stop object;
//   - the root sort-override canvas above an object: the nearest running canvas on it or
//     above that overrides the sorting or is a root;
//   - the rectangle mask that clips a graphic: the nearest running one above its object (not on
//     it), unless a canvas that overrides the sorting lies between them;
//   - the rectangle masks one rectangle mask intersects: itself and each running one above it
//     up to the first sort-override canvas.
// The notifications tell the masked and clipped components below a mask that it changed.

#include <vector>

namespace engine {

class Component;
class GameObject;
class RectMask2D;
class Transform;

class MaskUtilities {
 public:
  static int GetStencilDepth(const GameObject* go, const GameObject* stopAfter);
  static GameObject* FindRootSortOverrideCanvas(const GameObject* start);
  static RectMask2D* GetRectMaskForClippable(const GameObject* clippable);
  static void GetRectMasksForClip(const RectMask2D* clipper, std::vector<RectMask2D*>& masks);
  // Every stencil-masked component below the mask's object recomputes its stencil.
  static void NotifyStencilStateChanged(Component* mask);
  // Every clipped component below the mask's object finds its rectangle mask again.
  static void Notify2DMaskStateChanged(Component* mask);
};

}  // namespace engine
