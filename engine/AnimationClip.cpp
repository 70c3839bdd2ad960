/*
 * Stores a clip's curves and events, and writes the curves onto a tree of transforms. SetCurve
 * turns a property name into a slot of a ten-slot array and files the curve under its bone's path.
 * SampleAnimation later reads the slots by number, so both depend on the same numbering.
 * Components without a curve keep the transform's current value.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/AnimationClip.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// The order is a contract: SetCurve stores a curve at its name's index, and SampleAnimation takes
// 0-2 as position, 3-6 as rotation and 7-9 as scale. "localRotation.w" is slot 6.
constexpr std::string_view kProperties[10] = {
    "localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x", "localRotation.y",
    "localRotation.z", "localRotation.w", "localScale.x",    "localScale.y",    "localScale.z"};

}  // namespace

bool AnimationClip::SetCurve(const std::string& path, const std::string& property, AnimationCurve curve) {
  const auto* at = std::find(std::begin(kProperties), std::end(kProperties), property);
  if (at == std::end(kProperties)) return false;
  auto bone = std::find_if(mBones.begin(), mBones.end(), [&](const BoneCurves& b) { return b.path == path; });
  if (bone == mBones.end()) bone = mBones.insert(mBones.end(), BoneCurves{path, {}});
  bone->curves[static_cast<std::size_t>(at - std::begin(kProperties))] = std::move(curve);
  return true;
}

void AnimationClip::AddEvent(AnimationEvent e) {
  // upper_bound lands after events of equal time: adding 0.5 to times 0.2, 0.5, 0.9 inserts at
  // index 2.
  const auto at = std::upper_bound(mEvents.begin(), mEvents.end(), e.time,
                                   [](float t, const AnimationEvent& o) { return t < o.time; });
  mEvents.insert(at, std::move(e));
}

void AnimationClip::SampleAnimation(GameObject* root, float time) const {
  Transform* rootTrans = root && !root->IsDestroyed() ? root->transform() : nullptr;
  if (!rootTrans) return;
  for (const BoneCurves& b : mBones) {
    Transform* t = b.path.empty() ? rootTrans : rootTrans->Find(b.path);
    if (!t) continue;
    auto value = [&](std::size_t i, float current) { return b.curves[i] ? b.curves[i]->Evaluate(time) : current; };
    const auto& c = b.curves;
    if (c[0] || c[1] || c[2]) {
      const Vector3 p = t->localPosition();
      t->set_localPosition({value(0, p.x), value(1, p.y), value(2, p.z)});
    }
    if (c[3] || c[4] || c[5] || c[6]) {
      const Quaternion q = t->localRotation();
      Quaternion keyed(value(3, q.x), value(4, q.y), value(5, q.z), value(6, q.w));
      const float n = std::sqrt(keyed.x * keyed.x + keyed.y * keyed.y + keyed.z * keyed.z + keyed.w * keyed.w);
      // Components keyed separately rarely have unit length together, hence the division; a
      // near-zero length has no direction, so the bone keeps its rotation.
      if (n > 1e-6f) t->set_localRotation(Quaternion(keyed.x / n, keyed.y / n, keyed.z / n, keyed.w / n));
    }
    if (c[7] || c[8] || c[9]) {
      const Vector3 s = t->localScale();
      t->set_localScale({value(7, s.x), value(8, s.y), value(9, s.z)});
    }
  }
}

}  // namespace engine
