/*
 * Registers the object pool and the image-compression classes with the script side, one Wrap
 * function per class, mostly by binding C++ members directly. The pool's grow mode is the
 * exception and passes through two small converters.
 */
#include "bindings/ResWraps.h"

#include "core/script/ScriptClass.h"
#include "res/XImageCompress.h"
#include "res/XImageCompressMeta.h"
#include "res/XImageCompressUtil.h"
#include "res/XSimplePool.h"

using script::Ctor;

namespace bindings {

namespace {
// The grow mode has no script enumeration: it travels as its number.
int GetGlowUpMode(XSimplePool* p) { return static_cast<int>(p->glowUpMode); }
// The number is cast as it is, so the script has to pass a value that GlowUpMode defines.
void SetGlowUpMode(XSimplePool* p, int mode) { p->glowUpMode = static_cast<XSimplePool::GlowUpMode>(mode); }
}  // namespace

void Wrap_XSimplePool(script::Registrar& r) {
  using P = XSimplePool;
  // objectStack and objectOutCount are writable fields next to GetObjectFromPool and
  // ReturnObjectToPool. Writing them directly skips those functions, so a script that does so has
  // to keep the two in step itself.
  r.BeginClass<P, engine::MonoBehaviour>("XSimplePool")
      .Func<&P::IsValid>("IsValid")
      .Func<&P::ClearPool>("ClearPool")
      .Func<&P::InitPool>("InitPool")
      .Func<&P::GlowUp>("GlowUp")
      .Func<&P::InsertObjectToPool>("InsertObjectToPool")
      .Func<&P::GetPoolChildCount>("GetPoolChildCount")
      .Func<&P::GetObjectFromPool>("GetObjectFromPool")
      .Func<&P::ReturnObjectToPool>("ReturnObjectToPool")
      .Var<&GetGlowUpMode, &SetGlowUpMode>("glowUpMode")
      .Var<&P::itemTemplate>("itemTemplate")
      .Var<&P::poolMaxSize>("poolMaxSize")
      .Var<&P::poolInitSize>("poolInitSize")
      .Var<&P::glowUpCustom>("glowUpCustom")
      .Var<&P::objectStack>("objectStack")
      .Var<&P::objectOutCount>("objectOutCount")
      .End();
}

void Wrap_XImageCompressUtil(script::Registrar& r) {
  using U = XImageCompressUtil;
  // Both split symbols are bound with Var, so scripts may change them at run time.
  r.BeginClass<U>("XImageCompressUtil")
      .New<Ctor<>>()
      .Func<&U::CheckTexxMetaAssetAndTxt>("CheckTexxMetaAssetAndTxt")
      .Func<&U::GetFileNameWithoutSizeInfo>("GetFileNameWithoutSizeInfo")
      .Var<&U::oriSizeSplitSymbol>("oriSizeSplitSymbol")
      .Var<&U::oriSizeSplitSubSymbol>("oriSizeSplitSubSymbol")
      .End();
}

void Wrap_XImageCompress(script::Registrar& r) {
  using C = XImageCompress;
  // The names differ only in the case of the first letter: imageCompressOnAwake is the callback
  // field, ImageCompressOnAwake the delegate type that goes into it.
  r.BeginClass<C, engine::MonoBehaviour>("XImageCompress")
      .Var<&C::spriteRender>("spriteRender")
      .Var<&C::imageCompressOnAwake>("imageCompressOnAwake")
      .Delegate<C::ImageCompressOnAwake>("ImageCompressOnAwake")
      .End();
}

void Wrap_XImageCompressMeta(script::Registrar& r) {
  using M = XImageCompressMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XImageCompressMeta")
      .Func<&M::AddImageInfo>("AddImageInfo")
      .Func<&M::GetImageWidth>("GetImageWidth")
      .Func<&M::GetImageHeight>("GetImageHeight")
      .Func<&M::Clear>("Clear")
      .Var<&M::imageName>("imageName")
      .Var<&M::imageWidth>("imageWidth")
      .Var<&M::imageHeight>("imageHeight")
      .End();
}

}  // namespace bindings
