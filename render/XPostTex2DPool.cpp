/*
 * Moves textures between two lists: texUsedList by tag and texCacheList by size. TakeTex takes a
 * texture out of the cache or makes one and enters it as used; FreeUsedTex takes it the other way.
 * PrepareTex fills the cache ahead of time, so that a later TakeTex of that size need not create
 * one.
 */
#include "render/XPostTex2DPool.h"

#include "foundation/XUtility.h"

XPostTex2DPool::XPostTex2DPool(engine::TextureFormat format, bool mipChain)
    : texFormat(format), texMipChain(mipChain) {}

uint64_t XPostTex2DPool::GetTexKey(int32_t width, int32_t height) {
  return XUtility::MakeKey64(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

uint64_t XPostTex2DPool::GetTexKey(const engine::Texture* tex) {
  // Null gives key 0, the same key as a size of 0 x 0.
  return tex ? GetTexKey(tex->width(), tex->height()) : 0;
}

void XPostTex2DPool::SetTexName(engine::Texture* tex, const std::string& name) {
  if (tex) tex->set_name(name.empty() ? texDefaultTag : name);
}

std::shared_ptr<engine::Texture2D> XPostTex2DPool::MakeTex(int32_t width, int32_t height) const {
  return engine::Texture2D::Create(width, height, texFormat, texMipChain);
}

void XPostTex2DPool::PrepareTex(int32_t width, int32_t height) {
  const uint64_t key = GetTexKey(width, height);
  if (texCacheList.ContainsKey(key)) return;
  auto tex = MakeTex(width, height);
  tex->set_name(texCacheTag);
  texCacheList.Add(key, std::move(tex));
}

std::shared_ptr<engine::Texture2D> XPostTex2DPool::TakeTex(const std::string& tag, int32_t width, int32_t height) {
  const std::string name = tag.empty() ? std::string(texDefaultTag) : tag;
  // The tag wins over the size: a tag lent at 256 x 256 and asked for at 512 x 512 still returns
  // the 256 one. FreeUsedTex has to come first to change the size.
  if (auto* lent = texUsedList.FindValue(name)) return *lent;
  const uint64_t key = GetTexKey(width, height);
  std::shared_ptr<engine::Texture2D> tex;
  const int32_t index = texCacheList.FindIndex(key);
  if (index >= 0) {
    // Taken out of the cache, not just read, so that one texture is never lent under two tags.
    tex = texCacheList.TakeValueAt(index);
  } else {
    tex = MakeTex(width, height);
  }
  tex->set_name(name);
  texUsedList.Add(name, tex);
  return tex;
}

void XPostTex2DPool::FreeUsedTex(const std::string& tag) {
  // Unlike in TakeTex, an empty tag is not replaced here; a texture taken with an empty tag is
  // given back under texDefaultTag.
  if (tag.empty()) return;
  if (!texUsedList.ContainsKey(tag)) return;
  std::shared_ptr<engine::Texture2D> tex = texUsedList.TakeValueByKey(tag);
  if (!tex || tex->IsDestroyed()) return;  // a destroyed texture counts as none
  if (tex->name() == texWorkingTag) texWorkingTag.clear();
  // The key comes from the texture's real size, which can differ from the size last asked for
  // under this tag.
  const uint64_t key = GetTexKey(tex.get());
  if (texCacheList.ContainsKey(key)) {
    engine::DestroyImmediate(tex.get());
    return;
  }
  tex->set_name(texCacheTag);
  texCacheList.Add(key, std::move(tex));
}

std::shared_ptr<engine::Texture2D> XPostTex2DPool::GetLastUsedTex(const std::string&) const {
  if (texUsedList.Count() == 0) return nullptr;
  std::shared_ptr<engine::Texture2D> last = texUsedList.GetValueAt(texUsedList.Count() - 1);
  return last && !last->IsDestroyed() ? last : nullptr;
}

void XPostTex2DPool::Clear() {
  texWorkingTag.clear();
  // Lent textures are destroyed too, so pointers that callers still hold must not be used after
  // this.
  for (const auto& tex : texUsedList.GetValueList())
    if (tex) engine::DestroyImmediate(tex.get());
  texUsedList.Clear();
  for (const auto& tex : texCacheList.GetValueList())
    if (tex) engine::DestroyImmediate(tex.get());
  texCacheList.Clear();
}
