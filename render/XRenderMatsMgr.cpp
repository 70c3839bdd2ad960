/*
 * Keeps swap records keyed by renderer instance id and passes swaps, restores and lookups on to
 * them. Later swaps of a renderer reuse its record, which is what preserves the materials captured
 * by the first one.
 */
#include "render/XRenderMatsMgr.h"

XRenderMatsMgr::XRenderMatsMgr(engine::Component* behav) : parentBehav(behav), mgrRenders(std::in_place) {}

void XRenderMatsMgr::SetRenderNewMats(engine::Renderer* render,
                                      const std::shared_ptr<XRenderMatsInfo::MaterialList>& matNewList) {
  if (!mgrRenders || !matNewList || !engine::IsAlive(render)) return;
  // operator[] inserts an empty pointer for a new id and the next line fills it, so the loops
  // below can use each record without a null test.
  auto& info = (*mgrRenders)[render->GetInstanceID()];
  if (!info) info = std::make_shared<XRenderMatsInfo>(render);
  info->SetRenderNewMats(matNewList);
}

void XRenderMatsMgr::RecoverRenderMats(engine::Renderer* render) {
  if (!mgrRenders) return;
  if (render) {
    if (auto info = FindRenderMatsInfo(render)) info->RecoverRenderMats();
    return;
  }
  for (const auto& [id, info] : *mgrRenders) info->RecoverRenderMats();
}

std::shared_ptr<XRenderMatsInfo> XRenderMatsMgr::FindRenderMatsInfo(engine::Renderer* render) const {
  if (!mgrRenders || !render) return nullptr;
  auto it = mgrRenders->find(render->GetInstanceID());
  return it != mgrRenders->end() ? it->second : nullptr;
}

engine::Material* XRenderMatsMgr::FindRenderNewMat(engine::Renderer* render, const std::string& matName) const {
  auto info = FindRenderMatsInfo(render);
  return info ? info->FindRenderNewMat(matName) : nullptr;
}

void XRenderMatsMgr::ClearRenderMatsMgr(bool bDestroy) {
  if (mgrRenders) {
    for (const auto& [id, info] : *mgrRenders) info->DestryRenderMatsInfo();
    mgrRenders->clear();
  }
  // A plain clear leaves an empty map that accepts new swaps; after the reset SetRenderNewMats
  // returns at once.
  if (bDestroy) mgrRenders.reset();
}
