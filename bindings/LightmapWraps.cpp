/*
 * Exposes the lightmap manager and the per-object agent to scripts. The manager's optional
 * arguments are served by small forwarding functions, one for each argument count, grouped under a
 * single script name; the agent's methods and fields are bound directly.
 */
#include "bindings/LightmapWraps.h"

#include "core/script/ScriptClass.h"
#include "render/XLightmapAgent.h"
#include "render/XLightmapManager.h"

namespace bindings {
namespace {

using Mgr = XLightmapManager;
using Agent = XLightmapAgent;

// Trailing arguments the script leaves out take their defaults.
void Clear0(Mgr* m) { m->ClearSceneLightmap(); }
void Clear1(Mgr* m, bool bClearBundle) { m->ClearSceneLightmap(bClearBundle); }
// A function pointer carries no default arguments, so the one-argument form needs its own
// function. It takes bClearBundle from the manager's declaration, and a change of the default
// there reaches scripts too.
bool Remove1(Mgr* m, const std::string& key) { return m->RemoveSceneLightmap(key); }
bool Remove2(Mgr* m, const std::string& key, bool bClearBundle) { return m->RemoveSceneLightmap(key, bClearBundle); }
int32_t Count(Mgr* m) { return m->sceneLightmapCount(); }

}  // namespace

void Wrap_XLightmapManager(script::Registrar& r) {
  // Two functions in one Func entry form an overload set under that name. OnSceneLightmapLoaded is
  // also given a constructor in the binder's module row named XLightmapManager, so renaming the
  // delegate means changing both places.
  r.BeginClass<Mgr, engine::MonoBehaviour>("XLightmapManager")
      .Func<&Mgr::ClearLightFog>("ClearLightFog")
      .Func<&Mgr::ClearAllSceneLightmap>("ClearAllSceneLightmap")
      .Func<&Clear0, &Clear1>("ClearSceneLightmap")
      .Func<&Remove1, &Remove2>("RemoveSceneLightmap")
      .Func<&Mgr::FindSceneLightmapIndex>("FindSceneLightmapIndex")
      .Func<&Mgr::LoadSceneLightmap>("LoadSceneLightmap")
      .Func<&Mgr::ClearLightmapSettings>("ClearLightmapSettings")
      .ReadOnly<&Count>("sceneLightmapCount")
      .Delegate<Mgr::OnSceneLightmapLoaded>("OnSceneLightmapLoaded")
      .End();
}

void Wrap_XLightmapAgent(script::Registrar& r) {
  r.BeginClass<Agent, engine::MonoBehaviour>("XLightmapAgent")
      .Func<&Agent::ClearLightmap>("ClearLightmap")
      .Func<&Agent::ApplyLightmap>("ApplyLightmap")
      .Func<&Agent::CombineLightmapStaticMesh>("CombineLightmapStaticMesh")
      .Var<&Agent::lightmapMgr>("lightmapMgr")
      .Var<&Agent::lightmapKey>("lightmapKey")
      .Var<&Agent::mapName>("mapName")
      .Var<&Agent::resTag>("resTag")
      .Var<&Agent::affectStaticBatch>("affectStaticBatch")
      .Var<&Agent::combineStaticMesh>("combineStaticMesh")
      .Var<&Agent::prefabRootObj>("prefabRootObj")
      .End();
}

}  // namespace bindings
