#include "bindings/UIWraps.h"

#include "core/script/ScriptClass.h"
#include "ui/XUIManager.h"

namespace bindings {

void Wrap_XUIManager(script::Registrar& r) {
  using M = XUIManager;
  r.BeginClass<M, engine::MonoBehaviour>("XUIManager")
      .Func<&M::SetUIDefaultMaterial>("SetUIDefaultMaterial")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

}  // namespace bindings
