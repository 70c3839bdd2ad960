/*
 * Empties the record at two depths and passes texture requests on to its pool. A light clear keeps
 * the data texture and the render textures, a full one gives them up, and both leave the pool
 * object in place for further use. The pool pointer is public and may be null, so each method that
 * uses it tests it first.
 */
#include "render/XPostFogOfWarVar.h"

#include "foundation/XUtility.h"
#include "render/XPostRTPool.h"

XPostFogOfWarVar::XPostFogOfWarVar()
    : texx2DPool(std::make_shared<XPostTex2DPool>(engine::TextureFormat::RGB24, false)) {
  Clear(true);
}

XPostFogOfWarVar::~XPostFogOfWarVar() = default;

void XPostFogOfWarVar::Clear(bool bDestroy) {
  miniImgParent.Reset();
  miniRawImg.Reset();
  ClearTexx2DPool();
  if (!bDestroy) return;
  if (dataTex2D) XUtility::Destroy(dataTex2D.get());
  dataTex2D.reset();
  // The list holds the addresses of the three members, so the reset empties the record's own
  // pointers and not copies of them.
  for (auto* rt : {&dataWorkRT, &dataSrcRT, &dataMiniRT}) {
    XPostRTPool::FreeTempRT(rt->get());
    rt->reset();
  }
  if (texxDoneFunc) texxDoneFunc->Release();
  texxDoneFunc.reset();
}

void XPostFogOfWarVar::ClearTexx2DPool() {
  if (texx2DPool) texx2DPool->Clear();
}

int32_t XPostFogOfWarVar::GetTexx2DPoolUsedCount() const {
  return texx2DPool ? texx2DPool->GetTexUsedCount() : 0;
}

std::shared_ptr<engine::Texture2D> XPostFogOfWarVar::GetTexx2DPoolLastUsedTex(const std::string& tag) const {
  return texx2DPool ? texx2DPool->GetLastUsedTex(tag) : nullptr;
}

void XPostFogOfWarVar::FreeTexx2DInPool(const std::string& name) {
  if (texx2DPool) texx2DPool->FreeUsedTex(name);
}

void XPostFogOfWarVar::SetTexx2DInPoolVisible(bool b, const std::string& name) {
  if (!texx2DPool) return;
  if (b) {
    texx2DPool->SetTexWorkingTag(name);
    return;
  }
  texx2DPool->FreeUsedTex(name);
  texx2DPool->SetTexWorkingTag("");
}
