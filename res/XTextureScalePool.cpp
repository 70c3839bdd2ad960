/*
 * Makes reduced texture copies and files them in two static tables, one by texture name and one by
 * tag, which share the same entry objects. Preparing looks the name up, makes a copy only for a
 * divisor not yet present, files it and, on request, wraps it in a sprite; lookups go through the
 * name table alone. The clear routines destroy sprites and copies immediately, so a shared pointer
 * handed out earlier then refers to a destroyed object.
 */
#include "res/XTextureScalePool.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Graphics.h"
#include "engine/RenderTexture.h"
#include "engine/SystemInfo.h"
#include "foundation/XLog.h"

namespace {

// V must accept nullptr, which an empty table yields; that test also keeps GetValueAt(0) in range.
// With copies made for 3 and then 2, a size of 0 gives the one for 3.
template <class V>
V BySize(const XKeyValueList<int32_t, V>& table, int32_t size) {
  if (table.Count() == 0) return nullptr;
  if (size <= 0) return table.GetValueAt(0);
  return table.GetValueByKey(size);
}

}  // namespace

// ---- XTexx2DScaleSize

std::shared_ptr<engine::Texture2D> XTexx2DScaleSize::GetTexx2DBySize(int32_t size) const {
  return BySize(texx2DScaleSizeDict, size);
}

std::shared_ptr<engine::Sprite> XTexx2DScaleSize::GetTexxSpriteBySize(int32_t size) const {
  return BySize(spriteScaleSizeDict, size);
}

void XTexx2DScaleSize::AddTexx2DBySize(std::shared_ptr<engine::Texture2D> texture, int32_t size) {
  if (!texx2DScaleSizeDict.ContainsKey(size)) texx2DScaleSizeDict.Add(size, std::move(texture));
}

void XTexx2DScaleSize::PrepareSprite(int32_t size, float pixelsPerUnit) {
  if (spriteScaleSizeDict.ContainsKey(size)) return;
  std::shared_ptr<engine::Texture2D> copy = GetTexx2DBySize(size);
  if (!copy) return;
  // The sprite spans the whole reduced copy, so it shrinks with the divisor: 128 pixels at 100 per
  // unit make 1.28 units.
  auto sprite = engine::Sprite::Create(copy, engine::Rect(0, 0, static_cast<float>(copy->width()),
                                                          static_cast<float>(copy->height())),
                                       engine::Vector2(0.5f, 0.5f), pixelsPerUnit);
  if (!sprite) return;
  sprite->set_name(copy->name());
  spriteScaleSizeDict.Add(size, std::move(sprite));
}

void XTexx2DScaleSize::ClearTexx2DScaleSize() {
  // Sprites go before the textures they draw from. The tables are cleared last, as they hold the
  // owners of the pointers passed here.
  for (const auto& s : spriteScaleSizeDict.GetValueList()) engine::DestroyImmediate(s.get());
  for (const auto& t : texx2DScaleSizeDict.GetValueList()) engine::DestroyImmediate(t.get());
  spriteScaleSizeDict.Clear();
  texx2DScaleSizeDict.Clear();
}

// ---- XTextureScalePool

XTextureScalePool::FullTable& XTextureScalePool::texx2DScaleFullDict() {
  // Created on first use and shared by the static methods, so no pool component has to exist.
  static FullTable table;
  return table;
}

XTextureScalePool::GroupTable& XTextureScalePool::texx2DScaleGroupDict() {
  static GroupTable table;
  return table;
}

std::shared_ptr<XTexx2DScaleSize> XTextureScalePool::FindTextureSize(const std::string& name) {
  auto& full = texx2DScaleFullDict();
  auto it = full.find(name);
  return it == full.end() ? nullptr : it->second;
}

void XTextureScalePool::PrepareTextureToScalePool(XTextureScalePool* pool, const std::string& tag,
                                                  engine::Texture2D* source, int32_t size, bool useSprite) {
  if (!engine::IsAlive(source)) return;
  PrepareTextureToScalePool(pool, tag, source->width(), source->height(), source, size, useSprite);
}

// The copy's size comes from the given width and height, the block to read from the source's own.
// For a 512x256 source, divisor 4 and matching arguments, both are 128x64; in the unscaled path a
// difference makes CopyTexx2D throw.
void XTextureScalePool::PrepareTextureToScalePool(XTextureScalePool*, const std::string& tag, int32_t width,
                                                  int32_t height, engine::Texture2D* source, int32_t size,
                                                  bool useSprite) {
  if (!engine::IsAlive(source)) return;
  const std::string name = source->name();
  std::shared_ptr<XTexx2DScaleSize> entry = FindTextureSize(name);
  if (!entry || !entry->texx2DScaleSizeDict.ContainsKey(size)) {
    std::shared_ptr<engine::Texture2D> copy;
    try {
      // An integer division by 0 would end the process: tested first, thrown as the error it is.
      if (size == 0) throw std::domain_error("Attempted to divide by zero.");
      // Integer division with a floor of 8 a side: 100 / 16 gives 6, which becomes 8.
      copy = engine::Texture2D::Create(std::max(8, width / size), std::max(8, height / size),
                                       engine::TextureFormat::ARGB32, false);
      copy->set_filterMode(source->filterMode());
      copy->set_anisoLevel(source->anisoLevel());
      copy->set_wrapModeU(source->wrapModeU());
      copy->set_wrapModeV(source->wrapModeV());
      copy->set_wrapModeW(source->wrapModeW());
      copy->set_name(name);
      CopyTexx2D(*source, *copy, std::max(8, source->width() / size), std::max(8, source->height() / size));
    } catch (const std::exception& e) {
      XLog::LogError(e.what(), ",", "XTextureScalePool.PrepareTextureToScalePool(", name, ", ", size, ")");
      // Not filed yet, so no clear routine would ever reach this copy.
      if (copy) engine::DestroyImmediate(copy.get());
      throw;
    }
    if (!entry) {
      entry = std::make_shared<XTexx2DScaleSize>();
      entry->tag = tag;
      entry->name = name;
      texx2DScaleFullDict()[name] = entry;
    }
    entry->AddTexx2DBySize(copy, size);
    std::shared_ptr<XTexx2DScaleGroup>& group = texx2DScaleGroupDict()[tag];
    if (!group) {
      group = std::make_shared<XTexx2DScaleGroup>();
      group->tag = tag;
    }
    group->texx2DScaleNameDict.emplace(name, entry);
  }
  // Outside the block above, so a copy first made without a sprite can still get one later.
  if (useSprite) entry->PrepareSprite(size, 100);
}

void XTextureScalePool::CopyTexx2D(engine::Texture2D& source, engine::Texture2D& copy, int32_t rectWidth,
                                   int32_t rectHeight) {
  if (engine::SystemInfo::copyTextureSupport() != engine::CopyTextureSupport::None) {
    auto rt = engine::RenderTexture::GetTemporary(rectWidth, rectHeight, 24, engine::RenderTextureFormat::ARGB32);
    // The blit stretches the whole source over the smaller target, which does the reduction.
    engine::Graphics::Blit(&source, rt.get());
    engine::RenderTexture* previous = engine::RenderTexture::active();
    // ReadPixels takes its pixels from the active render texture.
    engine::RenderTexture::set_active(rt.get());
    copy.ReadPixels(engine::Rect(0, 0, static_cast<float>(copy.width()), static_cast<float>(copy.height())), 0, 0);
    copy.Apply();
    engine::RenderTexture::set_active(previous);
    engine::RenderTexture::ReleaseTemporary(rt.get());
    return;
  }
  // Unscaled: the block must lie inside the source and have the copy's size.
  std::vector<engine::Color32> block = source.GetPixels32Block(0, 0, rectWidth, rectHeight);
  // A 512x256 source with divisor 4 gives its 128x64 block at the origin here, not the whole
  // picture.
  if (!copy.SetPixels32(block)) throw std::invalid_argument("the pixel block and the copy differ in size");
  copy.Apply();
}

std::shared_ptr<engine::Texture2D> XTextureScalePool::GetTextureInScalePool(const std::string& name, int32_t size) {
  auto entry = FindTextureSize(name);
  return entry ? entry->GetTexx2DBySize(size) : nullptr;
}

std::shared_ptr<engine::Sprite> XTextureScalePool::GetSpriteInScalePool(const std::string& name, int32_t size) {
  auto entry = FindTextureSize(name);
  return entry ? entry->GetTexxSpriteBySize(size) : nullptr;
}

void XTextureScalePool::ClearTexx2DScaleName(const std::string& name) {
  // This pointer keeps the entry alive past the erase below, as its tag is still needed.
  auto entry = FindTextureSize(name);
  if (!entry) return;
  entry->ClearTexx2DScaleSize();
  texx2DScaleFullDict().erase(name);
  auto& groups = texx2DScaleGroupDict();
  if (auto it = groups.find(entry->tag); it != groups.end()) {
    it->second->texx2DScaleNameDict.erase(name);
    if (it->second->texx2DScaleNameDict.empty()) groups.erase(it);
  }
}

void XTextureScalePool::ClearTexx2DScaleGroup(const std::string& tag) {
  auto& groups = texx2DScaleGroupDict();
  auto it = groups.find(tag);
  if (it == groups.end()) return;
  // Held here because the loop walks the group after its table entry is gone.
  std::shared_ptr<XTexx2DScaleGroup> group = it->second;
  groups.erase(it);
  for (const auto& [name, entry] : group->texx2DScaleNameDict) {
    entry->ClearTexx2DScaleSize();
    texx2DScaleFullDict().erase(name);
  }
}

void XTextureScalePool::ClearTexx2DScalePool() {
  // The entries outlive this through the name table, whose loop then destroys their contents.
  texx2DScaleGroupDict().clear();
  for (const auto& [name, entry] : texx2DScaleFullDict()) entry->ClearTexx2DScaleSize();
  texx2DScaleFullDict().clear();
}

std::shared_ptr<engine::Component> XTextureScalePool::Clone() const {
  // The tables are static, so a copied component has only its enabled flag to take over.
  auto c = std::make_shared<XTextureScalePool>();
  c->set_enabled(enabled());
  return c;
}

std::shared_ptr<engine::Component> XTextureScaler::Clone() const {
  auto c = std::make_shared<XTextureScaler>();
  c->textureToSize = textureToSize;
  c->textureNameSuffix = textureNameSuffix;
  c->set_enabled(enabled());
  return c;
}
