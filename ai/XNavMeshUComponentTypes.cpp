// The run-time navigation-mesh components' stored fields.

#include <memory>

#include "ai/XAIComponentTypes.h"
#include "ai/XNavMeshU.h"
#include "ai/XNavMeshUTest.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "engine/TextAsset.h"

namespace {

using engine::SerializedFields;

// Takes the present settings by value and passes each old value as the fallback for its field, so
// a partial record changes only what it names. useGeometry is the exception.
XNavMeshUSettings ReadSettings(const SerializedFields& f, XNavMeshUSettings s) {
  s.agentTypeId = f["agentTypeId"].AsInt(s.agentTypeId);
  const int collect = f["collectType"].AsInt(static_cast<int>(s.collectType));
  // A number outside the three named values is ignored: a stored 3 leaves the collect type as it
  // was, instead of casting to a value the enum does not name.
  if (collect >= 0 && collect <= 2) s.collectType = static_cast<XNavMeshUSettings::CollectType>(collect);
  s.volumeSize = f["volumeSize"].AsVector3(s.volumeSize);
  s.volumeCenter = f["volumeCenter"].AsVector3(s.volumeCenter);
  s.layerMask = f["layerMask"].AsInt(s.layerMask);
  // Here the old value is not the fallback: 1 selects PhysicsColliders, and a missing field or
  // another number gives RenderMeshes.
  s.useGeometry = f["useGeometry"].AsInt(0) == 1 ? NavMeshCollectGeometry::PhysicsColliders
                                                : NavMeshCollectGeometry::RenderMeshes;
  s.defaultArea = f["defaultArea"].AsInt(s.defaultArea);
  s.overrideVoxelSize = f["overrideVoxelSize"].AsBool(s.overrideVoxelSize);
  s.voxelSize = f["voxelSize"].AsFloat(s.voxelSize);
  s.overrideTileSize = f["overrideTileSize"].AsBool(s.overrideTileSize);
  s.tileSize = f["tileSize"].AsInt(s.tileSize);
  return s;
}

}  // namespace

// Ties each component type to its stored name and to a function that copies the stored fields into
// an instance. Current member values serve as fallbacks, so the defaults in the class declarations
// hold for fields that are absent.
void XAIComponentTypes::RegisterNavMeshes() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XNavMeshUBuildTag>("XNavMeshUBuildTag", [](XNavMeshUBuildTag& t, const SerializedFields& f) {
    t.buildAreaId = f["buildAreaId"].AsInt(t.buildAreaId);
  });
  ComponentTypes::Register<XNavMeshUBuilder>("XNavMeshUBuilder", [](XNavMeshUBuilder& b, const SerializedFields& f) {
    if (f.Has("navMeshSettings")) b.navMeshSettings = ReadSettings(f["navMeshSettings"].AsRecord(), b.navMeshSettings);
    // Read only when present, so a missing field does not overwrite the reference. If it is still
    // empty on enabling, the builder follows its own transform.
    if (f.Has("followTrans")) b.followTrans = f["followTrans"].AsObject<engine::Transform>();
    b.buildSize = f["buildSize"].AsVector3(b.buildSize);
    b.buildAsync = f["buildAsync"].AsBool(b.buildAsync);
  });
  ComponentTypes::Register<XNavMeshUPrefab>("XNavMeshUPrefab", [](XNavMeshUPrefab& p, const SerializedFields& f) {
    p.navMeshTag = f["navMeshTag"].AsText(p.navMeshTag);
    if (f.Has("navMeshSettings")) p.navMeshSettings = ReadSettings(f["navMeshSettings"].AsRecord(), p.navMeshSettings);
    p.updateWithTrans = f["updateWithTrans"].AsBool(p.updateWithTrans);
    // The pre-built data travels as bytes; damaged bytes leave the component without data.
    if (auto bytes = f["navMeshData"].AsAsset<engine::TextAsset>()) {
      auto data = std::make_shared<engine::NavMeshData>();
      const auto& raw = bytes->bytes();
      // A local object is filled first and handed over only after a successful read, so the
      // component does not end up with half-read data. Without data, SetNavMeshInstance(true) adds
      // nothing.
      if (data->Deserialize(raw.data(), raw.size())) p.navMeshData = std::move(data);
    }
  });
  // No stored fields are read for these two; the agent looks up its NavMeshAgent when enabled.
  ComponentTypes::Register<XNavMeshUAgent>("XNavMeshUAgent", {});
  ComponentTypes::Register<XNavMeshUManager>("XNavMeshUManager", {});
  ComponentTypes::Register<XNavMeshUTest>("XNavMeshUTest", [](XNavMeshUTest& t, const SerializedFields& f) {
    const int mode = f["testMode"].AsInt(static_cast<int>(t.testMode));
    // The range check comes before the cast, as for the collect type; a mode outside 0 to 2 keeps
    // the current one.
    if (mode >= 0 && mode <= 2) t.testMode = static_cast<XNavMeshUTestMode>(mode);
    t.moveSec = f["moveSec"].AsFloat(t.moveSec);
    if (f.Has("targets")) {
      // Cleared so that the stored list replaces the current one instead of extending it; a stored
      // empty list therefore leaves no targets. Each stored element adds one entry, which keeps
      // the order and the positions.
      t.targets.clear();
      for (const auto& v : f["targets"].AsArray()) t.targets.push_back(v.AsObject<engine::GameObject>());
    }
    const int method = f["m_Method"].AsInt(static_cast<int>(t.m_Method));
    // Four methods are accepted here, 0 to 3, against three test modes above.
    if (method >= 0 && method <= 3) t.m_Method = static_cast<OffMeshLinkMoveMethod>(method);
    t.randDistance = f["randDistance"].AsFloat(t.randDistance);
    t.randRange = f["randRange"].AsFloat(t.randRange);
    t.randSec = f["randSec"].AsFloat(t.randSec);
    t.randPos = f["randPos"].AsVector3(t.randPos);
    t.carveSec = f["carveSec"].AsFloat(t.carveSec);
    t.amplitude = f["amplitude"].AsFloat(t.amplitude);
    t.period = f["period"].AsFloat(t.period);
    t.direction = f["direction"].AsVector3(t.direction);
  });
}
