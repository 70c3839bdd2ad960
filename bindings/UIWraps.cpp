#include "bindings/UIWraps.h"

#include "core/script/ScriptClass.h"
#include "ui/XUICardXChapterGroundExt.h"
#include "ui/XUIHpFillExt.h"
#include "ui/XUIManager.h"
#include "ui/XUIMeta.h"

namespace bindings {

void Wrap_XUIManager(script::Registrar& r) {
  using M = XUIManager;
  r.BeginClass<M, engine::MonoBehaviour>("XUIManager")
      .Func<&M::SetUIDefaultMaterial>("SetUIDefaultMaterial")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

void Wrap_XUIMeta(script::Registrar& r) {
  using M = XUIMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XUIMeta")
      .Func<&M::Clear>("Clear")
      .Func<&M::AddMaterial>("AddMaterial")
      .Func<&M::FindMaterial>("FindMaterial")
      .Func<&M::DoFindMaterial>("DoFindMaterial")
      .Var<&M::matNameList>("matNameList")
      .Var<&M::matList>("matList")
      .End();
}

void Wrap_XUIHpFillExt(script::Registrar& r) {
  using H = XUIHpFillExt;
  r.BeginClass<H, engine::MonoBehaviour>("XUIHpFillExt")
      .Var<&H::render>("render")
      .Var<&H::imgColor, &H::set_imgColor>("imgColor")
      .Var<&H::fill, &H::set_fill>("fill")
      .Var<&H::horizontal, &H::set_horizontal>("horizontal")
      .End();
}

void Wrap_XUICardXChapterGroundExt(script::Registrar& r) {
  using C = XUICardXChapterGroundExt;
  r.BeginClass<C, engine::MonoBehaviour>("XUICardXChapterGroundExt")
      .Var<&C::mainTex, &C::set_mainTex>("mainTex")
      .Var<&C::maskTex, &C::set_maskTex>("maskTex")
      .Var<&C::lv, &C::set_lv>("lv")
      .End();
}

}  // namespace bindings
