/*
 * Lays out text as a row of sprite renderers under one root object. Text, spacing, alignment and
 * atlas changes go to OnSpriteTextChanged, which hides surplus renderers, asks GetTextCharSprites
 * for the sprites and then has LayOut place them. The sprites may come at once from the held list
 * or later from the resource loader, so the answer goes through a handle that is checked again on
 * arrival. Renderers are matched to characters by position and reused.
 */
#include "ui/XSpriteText.h"

#include <charconv>

#include "core/XEngineVarient.h"
#include "engine/Transform.h"
#include "res/XResourceInterface.h"
#include "ui/XTextCodePoints.h"

namespace {

std::string BandName(XSortingLayer layer) {
  for (const XKVPair& band : XEngineVarient::XSortingLayerList())
    if (band.sortingLayer == layer) return band.name;
  return "Default";
}

// A sprite's character code: its name without "(Clone)" as a decimal unsigned number.
bool CharCode(std::string name, uint32_t& code) {
  static const std::string kClone = "(Clone)";
  // Repeated markers go too: "49(Clone)(Clone)" becomes "49".
  for (size_t at; (at = name.find(kClone)) != std::string::npos;) name.erase(at, kClone.size());
  if (name.empty()) return false;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, code);
  // The whole name must be a number that fits 32 bits: "48" passes, "48a" and "-1" fail.
  return ec == std::errc() && ptr == end;
}

}  // namespace

XSpriteText::XSpriteTextAlign XSpriteText::alignMode() {
  if (mAlignMode == XSpriteTextAlign::None) mAlignMode = XSpriteTextAlign::Center;
  return mAlignMode;
}

void XSpriteText::set_alignMode(XSpriteTextAlign mode) {
  mAlignMode = mode;
  OnSpriteTextChanged();
}

void XSpriteText::set_text(const std::optional<std::string>& text) {
  mText = text.value_or("");
  OnSpriteTextChanged();
}

void XSpriteText::set_spacing(float spacing) {
  mSpacing = spacing;
  OnSpriteTextChanged();
}

void XSpriteText::set_atlasName(const std::string& name) {
  mAtlasName = name;
  OnSpriteTextChanged();
}

void XSpriteText::ChangeSpriteTextAtlas(const std::string& inAtlasName) {
  // The sprites come off the renderers first. The list must be emptied before the reload, since
  // GetTextCharSprites answers from a list that is not empty and would keep the old atlas.
  for (const auto& r : textCharObjs)
    if (engine::SpriteRenderer* sr = r.Get()) sr->set_sprite(nullptr);
  charSprites.clear();
  charAsciiSpriteDict.clear();
  mAtlasName = inAtlasName;
  OnSpriteTextChanged();
}

std::shared_ptr<engine::Sprite> XSpriteText::CharSprite(uint32_t code) const {
  if (code >= 256) return nullptr;
  auto it = charAsciiSpriteDict.find(code);
  if (it == charAsciiSpriteDict.end() || it->second >= charSprites.size()) return nullptr;
  return charSprites[it->second];
}

void XSpriteText::TakeAtlasSprites(std::vector<std::shared_ptr<engine::Sprite>> sprites) {
  charSprites = std::move(sprites);
  charAsciiSpriteDict.clear();
  // Positions are stored, so the dictionary fits just this list and both are replaced together. If
  // two sprites carry one code, the later one wins.
  for (size_t i = 0; i < charSprites.size(); ++i) {
    uint32_t code = 0;
    // A sprite not named by a code is a content error: it is left out.
    if (charSprites[i] && CharCode(charSprites[i]->name(), code)) charAsciiSpriteDict[code] = i;
  }
}

void XSpriteText::GetTextCharSprites(OnSpriteTextDone done) {
  // Answers before this method returns. With no atlas name and no held sprites the list is empty,
  // and the caller still lays out.
  if (!charSprites.empty() || mAtlasName.empty()) {
    done(0, &charSprites);
    return;
  }
  engine::Ref<XSpriteText> self(std::static_pointer_cast<XSpriteText>(shared_from_this()));
  XResourceInterface::FindSpriteAtlasAsync(
      std::nullopt, mAtlasName, mAtlasName, nullptr, nullptr, std::nullopt, 0,
      XResourceLoader::ResLoaderCallback::Native(
          [self, done](int32_t, std::string, std::shared_ptr<engine::Object> obj) {
            XSpriteText* text = self.Get();
            if (!text) return;
            auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(obj);
            if (!atlas) {
              done(-1, nullptr);
              return;
            }
            text->TakeAtlasSprites(atlas->GetSprites());
            done(0, &text->charSprites);
          }));
}

void XSpriteText::OnSpriteTextChanged() {
  const std::vector<uint32_t> codes = xtext::CodePoints(mText);
  // Hidden before the sprites arrive: going from "1234" to "56" disables renderers 2 and 3 right
  // away and keeps them for a longer text.
  for (size_t i = codes.size(); i < textCharObjs.size(); ++i)
    if (engine::SpriteRenderer* sr = textCharObjs[i].Get()) sr->set_enabled(false);
  engine::Ref<XSpriteText> self(std::static_pointer_cast<XSpriteText>(shared_from_this()));
  GetTextCharSprites([self](int32_t, const std::vector<std::shared_ptr<engine::Sprite>>*) {
    // LayOut runs after a failed load as well. The mAlive test keeps a late answer from building a
    // new root after OnDestroy.
    if (XSpriteText* text = self.Get(); text && text->mAlive) text->LayOut();
  });
}

engine::GameObject* XSpriteText::EnsureRoot() {
  if (engine::GameObject* root = textCharRootObj.Get()) return root;
  engine::GameObject* root = engine::GameObject::Create(XSpriteTextRoot);
  root->transform()->SetParent(transform(), false);
  root->set_layer(gameObject()->layer());
  textCharRootObj = root;
  return root;
}

void XSpriteText::LayOut() {
  engine::GameObject* root = EnsureRoot();
  float total = 0;
  if (!charSprites.empty()) {
    // Taken from mText now, not from when the sprites were requested, so a late answer shows the
    // latest text.
    const std::vector<uint32_t> codes = xtext::CodePoints(mText);
    const std::string band = BandName(sortingLayer);
    float x = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      if (i >= textCharObjs.size()) textCharObjs.resize(i + 1);
      engine::SpriteRenderer* sr = textCharObjs[i].Get();
      if (!sr) {
        engine::GameObject* go = engine::GameObject::Create(std::to_string(i));
        go->transform()->SetParent(root->transform(), false);
        go->set_layer(root->layer());
        sr = go->AddComponent<engine::SpriteRenderer>();
        textCharObjs[i] = sr;
      }
      sr->set_sortingLayerName(band);
      sr->set_sortingOrder(sortingOrderId);
      std::shared_ptr<engine::Sprite> sprite = CharSprite(codes[i]);
      // A character without a sprite has no width but still takes one spacing.
      const float w = sprite ? sprite->bounds().size().x : 0.0f;
      sr->set_sprite(std::move(sprite));
      sr->set_enabled(true);
      // Half a width before and half after puts the position in the middle of the character's
      // cell: widths 2 and 4 with spacing 1 land at x 1 and 5 and give a total of 8, so centring
      // moves the root to -4.
      x += w / 2;
      sr->transform()->set_localPosition({x, 0, 0});
      x += w / 2 + mSpacing;
      total += w + mSpacing;
    }
  }
  if (alignMode() == XSpriteTextAlign::Left) {
    root->transform()->set_localPosition({0, 0, 0});
  } else if (alignMode() == XSpriteTextAlign::Center) {
    root->transform()->set_localPosition({-total / 2, 0, 0});
  }
}

void XSpriteText::Start() {
  EnsureRoot();
  OnSpriteTextChanged();
}

void XSpriteText::OnDestroy() {
  // Must run before the list is cleared, as the renderers are reached through it.
  for (const auto& r : textCharObjs)
    if (engine::SpriteRenderer* sr = r.Get()) sr->set_sprite(nullptr);
  textCharObjs.clear();
  charSprites.clear();
  charAsciiSpriteDict.clear();
  mAlive = false;
  if (engine::GameObject* root = textCharRootObj.Get()) engine::Destroy(root);
  textCharRootObj = {};
}
