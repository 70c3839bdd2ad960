#pragma once
// XPostTex2DPool: 2D textures kept by size and lent out by tag (camera shots and the fog of war
// each own one). At most one free texture per size: a surplus one given back is destroyed at
// once. Every texture it holds is its own; a lent one is named after its tag, a free one
// "XPostTex2DPool_cache". Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Texture2D.h"
#include "foundation/XKeyValueList.h"

class XPostTex2DPool {
 public:
  static constexpr const char* texDefaultTag = "XPostTex2DPool_default";
  static constexpr const char* texCacheTag = "XPostTex2DPool_cache";

  explicit XPostTex2DPool(engine::TextureFormat format = engine::TextureFormat::RGB24, bool mipChain = false);

  engine::TextureFormat texFormat;
  bool texMipChain;
  std::string texWorkingTag;  // empty: cleared
  XKeyValueList<uint64_t, std::shared_ptr<engine::Texture2D>> texCacheList;
  XKeyValueList<std::string, std::shared_ptr<engine::Texture2D>> texUsedList;

  // Width in the upper 32 bits, height in the lower.
  static uint64_t GetTexKey(int32_t width, int32_t height);
  static uint64_t GetTexKey(const engine::Texture* tex);
  // "XPostTex2DPool_default" for an empty name; null is ignored.
  static void SetTexName(engine::Texture* tex, const std::string& name);
  void SetTexWorkingTag(const std::string& tag) { texWorkingTag = tag; }
  // A free texture of that size, made when there is none.
  void PrepareTex(int32_t width, int32_t height);
  // The texture lent under the tag (whatever its size), else a free one of that size or a new
  // one, lent under the tag. An empty tag is "XPostTex2DPool_default".
  std::shared_ptr<engine::Texture2D> TakeTex(const std::string& tag, int32_t width, int32_t height);
  std::shared_ptr<engine::Texture2D> TakeWorkingTex(int32_t width, int32_t height) {
    return TakeTex(texWorkingTag, width, height);
  }
  // Takes the tag's texture back: freed when no free one has its size, else destroyed (one
  // destroyed meanwhile is just dropped).
  void FreeUsedTex(const std::string& tag);
  int32_t GetTexUsedCount() const { return texUsedList.Count(); }
  // The last texture lent out, or none when none is lent or it was destroyed. The tag is not
  // used.
  std::shared_ptr<engine::Texture2D> GetLastUsedTex(const std::string& tag) const;
  // Destroys every lent and every free texture; clears the working tag.
  void Clear();

 private:
  std::shared_ptr<engine::Texture2D> MakeTex(int32_t width, int32_t height) const;
};
