/*
 * Swaps the shared material list of a renderer and can put the earlier list back. The first swap
 * captures what was there; later swaps replace just the new list and its name table, so a restore
 * returns to the state before any swap.
 */
#include "render/XRenderMatsInfo.h"

#include "engine/GameObject.h"
#include "render/XShaderUtility.h"

XRenderMatsInfo::XRenderMatsInfo(engine::Renderer* render) : matRender(render) {}

void XRenderMatsInfo::SetRenderNewMats(const std::shared_ptr<MaterialList>& matNewList) {
  engine::Renderer* render = matRender.Get();
  // An empty matOlds means nothing is captured yet. Without this test a second swap would record
  // the first replacements as the originals.
  if (!matOlds && render) matOlds = render->sharedMaterials();
  matNews = matNewList;
  matNameIndexDict.emplace();
  if (matNews) {
    for (std::size_t i = 0; i < matNews->size(); ++i) {
      const auto& m = (*matNews)[i];
      if (!m || m->IsDestroyed()) continue;
      // emplace leaves an existing key alone: names A, B, A give A -> 0 and B -> 1.
      matNameIndexDict->emplace(m->name(), static_cast<int32_t>(i));
    }
    if (render) render->set_sharedMaterials(*matNews);
  }
}

void XRenderMatsInfo::RecoverRenderMats() {
  engine::Renderer* render = matRender.Get();
  if (!render || !engine::IsAlive(render->gameObject()) || !matOlds) return;
  render->set_sharedMaterials(*matOlds);
}

engine::Material* XRenderMatsInfo::FindRenderNewMat(const std::string& matName) const {
  if (!matNameIndexDict || !matNews) return nullptr;
  auto it = matNameIndexDict->find(matName);
  // The list is shared with the caller and may have shrunk since the table was built, so the
  // position is checked again.
  if (it == matNameIndexDict->end() || it->second < 0 || it->second >= static_cast<int32_t>(matNews->size()))
    return nullptr;
  const auto& m = (*matNews)[static_cast<std::size_t>(it->second)];
  return m && !m->IsDestroyed() ? m.get() : nullptr;
}

void XRenderMatsInfo::DestryRenderMatsInfo() {
  matNameIndexDict.reset();
  if (matNews) {
    for (const auto& m : *matNews) XShaderUtility::DestroyMaterial(m.get());
    matNews->clear();
    matNews.reset();
  }
  matOlds.reset();
  matRender.Reset();
}
