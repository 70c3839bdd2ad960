#pragma once
// XSpriteText: writes a short string (numbers, signs) in the world with one 2D sprite per
// character, taken from a sprite atlas whose sprites are named by their decimal character codes.
// The character objects live under the child "XSpriteTextRoot" and are reused across texts;
// setting any of the text's properties lays it out again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "foundation/XSortingLayer.h"

class XSpriteText : public engine::MonoBehaviour {
 public:
  enum class XSpriteTextAlign : int32_t { None = 0, Center = 1, Left = 2 };
  // Answer of a sprite request: 0 with the sprites, -1 without.
  using OnSpriteTextDone =
      std::function<void(int32_t ret, const std::vector<std::shared_ptr<engine::Sprite>>* sprites)>;

  static inline const std::string XSpriteTextRoot = "XSpriteTextRoot";

  XSortingLayer sortingLayer = XSortingLayer::MapText;
  int32_t sortingOrderId = 0;
  std::vector<std::shared_ptr<engine::Sprite>> charSprites;
  engine::Ref<engine::GameObject> textCharRootObj;
  std::vector<engine::Ref<engine::SpriteRenderer>> textCharObjs;

  // A stored None reads (and is stored) as Center.
  XSpriteTextAlign alignMode();
  void set_alignMode(XSpriteTextAlign mode);
  const std::string& text() const { return mText; }
  void set_text(const std::optional<std::string>& text);
  float spacing() const { return mSpacing; }
  void set_spacing(float spacing);
  const std::string& atlasName() const { return mAtlasName; }
  // Keeps sprites already loaded; ChangeSpriteTextAtlas loads the new atlas.
  void set_atlasName(const std::string& name);

  void OnSpriteTextChanged();
  void ChangeSpriteTextAtlas(const std::string& inAtlasName);

  // The sprite of a character code: none from 256 up or for a code the atlas lacks.
  std::shared_ptr<engine::Sprite> CharSprite(uint32_t code) const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void GetTextCharSprites(OnSpriteTextDone done);
  void TakeAtlasSprites(std::vector<std::shared_ptr<engine::Sprite>> sprites);
  void LayOut();
  engine::GameObject* EnsureRoot();

  XSpriteTextAlign mAlignMode = XSpriteTextAlign::Center;
  std::string mText;
  float mSpacing = 0;
  std::string mAtlasName;
  std::map<uint32_t, size_t> charAsciiSpriteDict;
  bool mAlive = true;  // the renderer list is still held
};
