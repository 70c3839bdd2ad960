/*
 * Exposes five image components to scripts, each through a BeginClass chain that lists the visible
 * members and closes with End. Most entries bind a C++ member directly, so a script call or field
 * access lands on the component itself. Cropping and the chart's texture go through free functions
 * that take the object first, which lets them add a step or offer a method as a property.
 */
#include "bindings/ImageWraps.h"

#include "core/script/ScriptClass.h"
#include "engine/Resources.h"
#include "ui/XUIAreaMask.h"
#include "ui/XUIDraw2D.h"
#include "ui/XUIImage.h"
#include "ui/XUIImgCropping.h"
#include "ui/XUIImgFromAssets.h"

namespace bindings {

void Wrap_XUIImage(script::Registrar& r) { r.BeginClass<XUIImage, engine::MonoBehaviour>("XUIImage").End(); }

void Wrap_XUIImgFromAssets(script::Registrar& r) {
  using F = XUIImgFromAssets;
  r.BeginClass<F, engine::MonoBehaviour>("XUIImgFromAssets")
      .Func<&F::LoadImgFromAssets>("LoadImgFromAssets")
      .Var<&F::imgPathInAssets>("imgPathInAssets")
      .End();
}

namespace {
// Scripts hold engine objects by weak handles: the crop, owned by no one else, goes into the
// engine's asset store, where it stays until destroyed or released as unused.
std::shared_ptr<engine::Texture2D> DoImgCroppingKept(XUIImgCropping* c, bool bCropedTexReadable) {
  std::shared_ptr<engine::Texture2D> crop = c->DoImgCropping(bCropedTexReadable);
  // A null crop is passed back to the script as it is. A real one must be kept before returning,
  // because the shared pointer here may be its last owner.
  if (crop) engine::Resources::Keep({crop});
  return crop;
}
}  // namespace

void Wrap_XUIImgCropping(script::Registrar& r) {
  using C = XUIImgCropping;
  // DoImgCropping is bound to the keeping function, not to the member of that name; binding the
  // member would hand scripts a texture that nothing holds.
  r.BeginClass<C, engine::MonoBehaviour>("XUIImgCropping")
      .Func<&C::SetImgSource>("SetImgSource")
      .Func<&DoImgCroppingKept>("DoImgCropping")
      .Var<&C::cropWorldPos>("cropWorldPos")
      .Var<&C::cropTexMaxSize>("cropTexMaxSize")
      .Var<&C::cropTexBgColor>("cropTexBgColor")
      .Var<&C::cropLockWidth>("cropLockWidth")
      .Var<&C::cropLockHeight>("cropLockHeight")
      .Var<&C::uiShowBgColor>("uiShowBgColor")
      .Var<&C::imgScrollViewCs>("imgScrollViewCs")
      .Var<&C::imgBgCs>("imgBgCs")
      .Var<&C::imgSourceCs>("imgSourceCs")
      .Var<&C::imgLockCs>("imgLockCs")
      .Var<&C::croppingRootObj>("croppingRootObj")
      .End();
}

namespace {
engine::Texture* Draw2DTexture(XUIDraw2D* d) { return d->mainTexture(); }
}  // namespace

void Wrap_XUIAreaMask(script::Registrar& r) {
  using A = XUIAreaMask;
  // areaGroupMask names a setter as well, so a script write runs set_areaGroupMask, while the
  // other three are bound without one.
  r.BeginClass<A, engine::MonoBehaviour>("XUIAreaMask")
      .Func<&A::UpdateRenderMaterial>("UpdateRenderMaterial")
      .Var<&A::uiImage>("uiImage")
      .Var<&A::areaMaskMat>("areaMaskMat")
      .Var<&A::areaMaskMeta>("areaMaskMeta")
      .Var<&A::areaGroupMask, &A::set_areaGroupMask>("areaGroupMask")
      .End();
}

void Wrap_XUIDraw2D(script::Registrar& r) {
  using D = XUIDraw2D;
  r.BeginClass<D, engine::MonoBehaviour>("XUIDraw2D")
      .Func<&D::SetMax>("SetMax")
      .Func<&D::SetArr>("SetArr")
      .ReadOnly<&Draw2DTexture>("mainTexture")
      .End();
}

}  // namespace bindings
