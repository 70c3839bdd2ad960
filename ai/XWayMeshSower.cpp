/*
 * Walks the way from distance 0 in steps, placing one copy of the template at each stop until the
 * distance passes the way's length. The update consumes the rebuild flag and runs the walk in one
 * go. Scale, spin, offset and spacing are drawn from the shared generator in that fixed order
 * after it is seeded, so the same settings repeat the same layout, and reordering the draws would
 * change it.
 */
#include "ai/XWayMeshSower.h"

#include "ai/XWayMeshTree.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"

using engine::Vector3;

void XWayMeshSower::Update() {
  if (!sowerRebuildSeeds) return;
  sowerRebuildSeeds = false;
  RebuildSowerSeeds();
}

bool XWayMeshSower::IsValidSower() const {
  // Only the sum of the spacings is checked, so a single step can still come out as 0; the walk
  // tests each step itself.
  return isActiveAndEnabled() && wayMeta && wayTag && sowerSeed && sowerSpacing + sowerRandSpacing > 0;
}

std::shared_ptr<XWayCurveMetaPath> XWayMeshSower::GetWayPathMeta() const {
  if (!wayMeta || !wayTag) return nullptr;
  return wayMeta->GetWayPathByTag(wayTag);
}

void XWayMeshSower::InitRandSeed() {
  if (sowerRandSeed > 0) engine::Random::InitState(static_cast<uint32_t>(sowerRandSeed));
}

float XWayMeshSower::GetRandFloat(float minVal, float maxVal, float defaultVal) const {
  // Without a seed nothing is drawn, which leaves the shared generator's state alone.
  return sowerRandSeed > 0 ? engine::Random::Range(minVal, maxVal) : defaultVal;
}

void XWayMeshSower::RebuildSowerSeeds() {
  if (!IsValidSower()) return;
  std::shared_ptr<XWayCurveMetaPath> path = GetWayPathMeta();
  if (!path) return;

  engine::GameObject* root = _sowerRoot.Get();
  if (!root || root->IsDestroyPending() || root->transform()->parent() != transform())
    root = XWayMeshTree::FindOrNewChild(transform(), sowerRootName, gameObject()->layer());
  _sowerRoot = engine::Ref<engine::GameObject>(root);
  engine::Transform* rootT = root->transform();
  // Still children until the frame ends; lookups pass over them.
  for (int i = 0; i < rootT->childCount(); ++i) engine::Destroy(rootT->GetChild(i)->gameObject());
  sowerSeeds.clear();

  InitRandSeed();
  const float L = path->wayLength;
  if (L < 0) return;
  float s = 0;
  int32_t k = 0;
  // The body runs before the length test, so a way of length 0 still gets one seed. With L = 10
  // and a fixed spacing of 3, seeds stand at 0, 3, 6 and 9.
  do {
    int32_t node = -1, point = -1;
    std::optional<XWayCurveMetaPoint> p = path->FindPointAndIndexByDistance(s, node, point);
    if (!p) break;
    const std::string name = XWayMeshTree::IndexedName(sowerSeedName, k + 1);
    engine::GameObject* seed = XWayMeshTree::FindLiveChild(rootT, name);
    if (!seed) {
      const engine::GameObject* source = sowerSeed.Get();
      if (!source) break;  // an Awake of an earlier copy may have destroyed it
      seed = engine::Instantiate(source, rootT);
      if (!seed) break;
      seed->set_name(name);
    }
    if (auto* mark = seed->AddComponent<XWayMeshSowerSeed>()) {
      mark->InitSowerSeed(this, k, s, s);
      sowerSeeds.emplace_back(mark);
    }
    engine::Transform* t = seed->transform();
    t->set_localPosition(p->pointPosition);
    const float q = sowerScale + GetRandFloat(0, sowerRandScale, 0);
    t->set_localScale({q, q, q});
    if (sowerRandAngleYaw) {
      // The spin turns the copy about its own z axis from the rotation it already has; the way
      // point's rotation is not applied in this case.
      t->Rotate(Vector3(0, 0, 1), GetRandFloat(-180, 180, 0), engine::Space::Self);
    } else {
      t->set_rotation(p->pointRotation());
    }
    const Vector3 side =
        (engine::Quaternion::LookRotation(p->pointTangent, p->pointUp) * Vector3(1, 0, 0)).normalized();
    // The sign makes the random part push further out on the same side: offset -1 with 0.5 gives
    // -1 to -1.5. An offset of 0 gets no random part.
    const float sign = sowerOffset > 0 ? 1.0f : sowerOffset < 0 ? -1.0f : 0.0f;
    const float offset = sowerOffset + GetRandFloat(0, sowerRandOffset * sign, 0);
    t->set_position(t->position() + side * (offset * p->pointScale.x));

    const float step = sowerSpacing + GetRandFloat(0, sowerRandSpacing, 0);
    if (!(step > 0)) break;
    const float next = s + step;
    // At large distances a small step is lost in float rounding (16777216 + 1 stays 16777216), and
    // the walk would pile seeds on one spot.
    if (!(next > s)) {
      XLog::LogError("sower spacing does not advance | ", gameObject()->name(), " | step ", step, " at ", s);
      break;
    }
    if (k + 1 >= gMaxSowerSeeds) {
      XLog::LogError("sower is past the seed cap | ", gameObject()->name(), " | ", gMaxSowerSeeds);
      break;
    }
    s = next;
    ++k;
  } while (s <= L);
}

// The placed seeds and their root are not copied; the clone makes its own when it rebuilds.
std::shared_ptr<engine::Component> XWayMeshSower::Clone() const {
  auto copy = std::make_shared<XWayMeshSower>();
  copy->wayMeta = wayMeta;
  copy->wayTag = wayTag;
  copy->sowerSeed = sowerSeed;
  copy->sowerSpacing = sowerSpacing;
  copy->sowerScale = sowerScale;
  copy->sowerOffset = sowerOffset;
  copy->sowerRandSeed = sowerRandSeed;
  copy->sowerRandAngleYaw = sowerRandAngleYaw;
  copy->sowerRandSpacing = sowerRandSpacing;
  copy->sowerRandScale = sowerRandScale;
  copy->sowerRandOffset = sowerRandOffset;
  copy->sowerRebuildSeeds = sowerRebuildSeeds;
  return copy;
}

void XWayMeshSowerSeed::InitSowerSeed(XWayMeshSower* owner, int32_t, float, float) {
  sower = engine::Ref<XWayMeshSower>(owner);
}

bool XWayMeshSowerSeed::IsValidSowerSeed() const {
  const XWayMeshSower* owner = sower.Get();
  return isActiveAndEnabled() && owner && owner->IsValidSower();
}
