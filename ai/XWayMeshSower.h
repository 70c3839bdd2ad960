#pragma once
// XWayMeshSower: copies of a template object (seeds: trees, lamps, stones) scattered along a
// tagged way at a spacing, moved sideways along the way point's right, with optional seeded
// randomness of spacing, size, offset and spin. Randomness seeds the engine's shared generator,
// which affects every other user of it. Each rebuild destroys the seeds under "SowerRoot" and
// makes new copies (the old stay until the frame's end, passed over by lookups). Main thread
// only; not visible to scripts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/XWayCurveMeta.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

class XWayMeshSowerSeed;

class XWayMeshSower : public engine::MonoBehaviour {
 public:
  static inline const std::string sowerRootName = "SowerRoot";
  static inline const std::string sowerSeedName = "SowerSeed";
  // Most seeds one rebuild places before it stops with an error line.
  static inline int32_t gMaxSowerSeeds = 1 << 16;

  void InitWaySower() {}
  bool IsValidSower() const;
  std::shared_ptr<XWayCurveMetaPath> GetWayPathMeta() const;
  void InitRandSeed();
  // defaultVal without randomness, else uniform in [minVal, maxVal] from the shared generator.
  float GetRandFloat(float minVal, float maxVal, float defaultVal) const;
  void RebuildSowerSeeds();

  engine::Ref<XWayCurveMeta> wayMeta;
  std::optional<std::string> wayTag;
  engine::Ref<engine::GameObject> sowerSeed;  // the template, never modified
  float sowerSpacing = 3;
  float sowerScale = 1;
  float sowerOffset = -1;     // along the point's right, times its width; negative: to the left
  int32_t sowerRandSeed = 0;  // above 0: randomness with this seed
  bool sowerRandAngleYaw = false;
  float sowerRandSpacing = 0.5f;
  float sowerRandScale = 0.5f;
  float sowerRandOffset = 0;
  bool sowerRebuildSeeds = false;
  std::vector<engine::Ref<XWayMeshSowerSeed>> sowerSeeds;
  engine::Ref<engine::GameObject> _sowerRoot;

 protected:
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override {
    wayMeta = map.Remap(wayMeta);
    sowerSeed = map.Remap(sowerSeed);
  }
};

class XWayMeshSowerSeed : public engine::MonoBehaviour {
 public:
  void InitSowerSeed(XWayMeshSower* owner, int32_t index, float rangeBegin, float rangeEnd);
  bool IsValidSowerSeed() const;
  bool RebuildSowerSeed() const { return IsValidSowerSeed(); }

  engine::Ref<XWayMeshSower> sower;
};
