/*
 * Keeps one shared list of enabled raycasters and gives each raycaster a display test and a lookup
 * of its topmost ancestor. Enabling adds to the list; disabling or destruction removes. The found
 * root is cached against the transform hierarchy's version, and parent or canvas changes drop that
 * cache.
 */
#include "engine/ui/BaseRaycaster.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"

namespace engine {
namespace {

std::vector<BaseRaycaster*>& Running() {
  static std::vector<BaseRaycaster*> running;
  return running;
}

}  // namespace

// Erasing here too leaves no dangling pointer in the list; erasing an absent entry does nothing.
BaseRaycaster::~BaseRaycaster() { std::erase(Running(), this); }

const std::vector<BaseRaycaster*>& BaseRaycaster::RaycastersList() { return Running(); }

void BaseRaycaster::OnEnable() {
  auto& list = Running();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void BaseRaycaster::OnDisable() { std::erase(Running(), this); }

void BaseRaycaster::OnTransformParentChanged() { mRootVersion = 0; }

void BaseRaycaster::OnCanvasHierarchyChanged() { mRootVersion = 0; }

bool BaseRaycaster::EventPositionOnDisplay(const PointerEventData& eventData, const Canvas& canvas,
                                           const Camera* camera, Vector2& position, int& displayIndex) {
  displayIndex = canvas.renderMode() == RenderMode::ScreenSpaceOverlay || !camera ? canvas.targetDisplay()
                                                                                   : camera->targetDisplay();
  const Vector3 relative = Display::RelativeMouseAt({eventData.position.x, eventData.position.y, 0});
  // An all-zero answer counts as no display-relative position. Otherwise z is the display's index
  // and must match, and displayIndex stays set even when this returns false.
  if (relative != Vector3::zero()) {
    if (static_cast<int>(relative.z) != displayIndex) return false;
    position = {relative.x, relative.y};
  } else {
    position = eventData.position;
  }
  Vector2 viewport;
  if (!camera) {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const auto& displays = Display::displays();
    // Display 0 and indices past the list use the screen's size. On a 1920-wide display, x = 960
    // gives 0.5, while x = 2000 gives about 1.04 and fails.
    if (displayIndex > 0 && displayIndex < static_cast<int>(displays.size())) {
      w = static_cast<float>(displays[static_cast<std::size_t>(displayIndex)].systemWidth);
      h = static_cast<float>(displays[static_cast<std::size_t>(displayIndex)].systemHeight);
    }
    viewport = {position.x / w, position.y / h};
  } else {
    const Vector3 v = camera->ScreenToViewportPoint({position.x, position.y, 0});
    viewport = {v.x, v.y};
  }
  // NaN fails too.
  return viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1;
}

BaseRaycaster* BaseRaycaster::rootRaycaster() const {
  if (mRootVersion != Transform::hierarchyVersion()) {
    mRoot = const_cast<BaseRaycaster*>(this);
    // The walk does not stop at the first raycaster found: each one higher up replaces the last,
    // so the topmost wins.
    for (const GameObject* go = gameObject() ? gameObject()->parentObject() : nullptr; go; go = go->parentObject())
      if (BaseRaycaster* r = go->GetComponent<BaseRaycaster>()) mRoot = r;
    mRootVersion = Transform::hierarchyVersion();
  }
  return mRoot;
}

}  // namespace engine
