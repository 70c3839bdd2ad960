#pragma once
// The texture scale pool: reduced copies of 2D textures (a half, a third ... of the source's
// size) with optional sprites made from them, filed by texture name and by a group tag, so the
// scripts can show small versions of large pictures without keeping the large ones. The pool
// never holds a source. Copies are made by a scaled blit through a temporary render texture
// where the device can copy textures, else by an unscaled read of the source's pixel block,
// which must fit the source and the copy. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "foundation/XKeyValueList.h"

class XTexx2DScaleSize {
 public:
  std::string tag;
  std::string name;
  // divisor -> copy / sprite, in the order made
  XKeyValueList<int32_t, std::shared_ptr<engine::Texture2D>> texx2DScaleSizeDict;
  XKeyValueList<int32_t, std::shared_ptr<engine::Sprite>> spriteScaleSizeDict;

  // A divisor of 0 or less takes the first one made.
  std::shared_ptr<engine::Texture2D> GetTexx2DBySize(int32_t size) const;
  std::shared_ptr<engine::Sprite> GetTexxSpriteBySize(int32_t size) const;
  // An existing divisor keeps its copy.
  void AddTexx2DBySize(std::shared_ptr<engine::Texture2D> texture, int32_t size);
  void PrepareSprite(int32_t size, float pixelsPerUnit);
  // Destroys every sprite, then every copy, at once.
  void ClearTexx2DScaleSize();
};

class XTexx2DScaleGroup {
 public:
  std::string tag;
  std::map<std::string, std::shared_ptr<XTexx2DScaleSize>> texx2DScaleNameDict;
};

class XTextureScalePool : public engine::MonoBehaviour {
 public:
  // Makes (once per name and divisor) the copy of `source` reduced by `size` and files it; with
  // useSprite also its sprite. A divisor of 0, or a block that does not fit, is logged and thrown
  // to the caller; nothing is filed then.
  static void PrepareTextureToScalePool(XTextureScalePool* pool, const std::string& tag, engine::Texture2D* source,
                                        int32_t size, bool useSprite);
  static void PrepareTextureToScalePool(XTextureScalePool* pool, const std::string& tag, int32_t width,
                                        int32_t height, engine::Texture2D* source, int32_t size, bool useSprite);
  static std::shared_ptr<engine::Texture2D> GetTextureInScalePool(const std::string& name, int32_t size);
  static std::shared_ptr<engine::Sprite> GetSpriteInScalePool(const std::string& name, int32_t size);
  static void ClearTexx2DScaleName(const std::string& name);
  static void ClearTexx2DScaleGroup(const std::string& tag);
  static void ClearTexx2DScalePool();

  using FullTable = std::map<std::string, std::shared_ptr<XTexx2DScaleSize>>;
  using GroupTable = std::map<std::string, std::shared_ptr<XTexx2DScaleGroup>>;
  static FullTable& texx2DScaleFullDict();
  static GroupTable& texx2DScaleGroupDict();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  static std::shared_ptr<XTexx2DScaleSize> FindTextureSize(const std::string& name);
  static void CopyTexx2D(engine::Texture2D& source, engine::Texture2D& copy, int32_t rectWidth, int32_t rectHeight);
};

// Data only; nothing in the player reads it.
class XTextureScaler : public engine::MonoBehaviour {
 public:
  int32_t textureToSize = 72;
  std::string textureNameSuffix;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};
