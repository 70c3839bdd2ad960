/*
 * Loads a picture file into a raw image on a child object and lays that child out.
 * LoadImgFromAssets does the work: it gets the child from RawImg, then clears it, keeps the
 * picture already shown, or loads and places a new one. The enable and disable handlers pass the
 * component's state on to the child, and OnDestroy releases both the child and the texture.
 */
#include "ui/XUIImgFromAssets.h"

#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "res/XResourceUtility.h"

namespace {

std::string_view FileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// No path is given, so this takes the clearing branch; its effect is that the child exists from
// the start with its raw image off.
void XUIImgFromAssets::Awake() { LoadImgFromAssets(std::nullopt, -1, false, false); }

engine::RawImage* XUIImgFromAssets::RawImg() {
  // The raw image starts disabled because one without a texture would draw a plain rectangle.
  if (_imgRawCs) return _imgRawCs.Get();
  engine::GameObject* child = engine::GameObject::Create(TAG);
  child->set_layer(gameObject()->layer());
  engine::RectTransform* rt = engine::RectTransform::Require(child);
  child->transform()->SetParent(transform(), false);
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  rt->set_offsetMin({0, 0});
  rt->set_offsetMax({0, 0});
  auto* raw = child->AddComponent<engine::RawImage>();
  raw->set_enabled(false);
  _imgRawRectTrans = rt;
  _imgRawCs = raw;
  return raw;
}

// Safe to call with nothing loaded; the pointer is emptied so that the same texture is not
// destroyed twice.
void XUIImgFromAssets::DestroyOwnedTexture() {
  if (imgTexture) engine::DestroyImmediate(imgTexture.get());
  imgTexture.reset();
}

int32_t XUIImgFromAssets::LoadImgFromAssets(const std::optional<std::string>& inAssetsPath, int32_t readBytesMax,
                                            bool bNativeSize, bool bAnchorTop) {
  imgPathInAssets = inAssetsPath.value_or("");
  engine::RawImage* raw = RawImg();
  if (imgPathInAssets.empty()) {
    raw->set_enabled(false);
    raw->set_texture(nullptr);
    DestroyOwnedTexture();
    return 0;
  }
  engine::Texture* shown = raw->texture();
  // Only the last part of the path is compared, ignoring case. With "a.png" shown, a request for
  // "icons/A.png" neither reads the file nor changes the layout, whatever the size and anchor
  // arguments say.
  if (!shown || !SameIgnoringCase(shown->name(), FileName(imgPathInAssets))) {
    auto tex = XResourceUtility::LoadFileToTexture2D(XEngineVarient::AppAssetPath().value_or("") + imgPathInAssets,
                                                     readBytesMax);
    // The old texture has not been touched yet, so it can stay on show. The raw image is turned
    // off only when it has nothing to display.
    if (!tex) {
      if (!raw->texture()) raw->set_enabled(false);
      return -1;
    }
    DestroyOwnedTexture();
    imgTexture = tex;
    raw->set_texture(tex);
    engine::RectTransform* rt = _imgRawRectTrans.Get();
    const engine::Vector2 texSize{static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    // The texture's size is set after the anchors meet in one point, where sizeDelta is the full
    // size: a 512 x 256 texture gets a 512 x 256 rectangle. With stretched anchors the same value
    // would be added to the parent's size.
    if (!bNativeSize) {
      rt->set_pivot({0.5f, 0.5f});
      rt->set_offsetMin({0, 0});
      rt->set_offsetMax({0, 0});
      rt->set_anchorMin({0, 0});
      rt->set_anchorMax({1, 1});
    } else if (!bAnchorTop) {
      rt->set_pivot({0.5f, 0.5f});
      rt->set_offsetMin({0, 0});
      rt->set_offsetMax({0, 0});
      rt->set_anchorMin({0.5f, 0.5f});
      rt->set_anchorMax({0.5f, 0.5f});
      rt->set_sizeDelta(texSize);
    } else {
      rt->set_pivot({0.5f, 1});
      rt->set_offsetMin({0.5f, 1});
      rt->set_offsetMax({0.5f, 1});
      rt->set_anchorMin({0.5f, 1});
      rt->set_anchorMax({0.5f, 1});
      rt->set_sizeDelta(texSize);
    }
  }
  if (!raw->enabled()) raw->set_enabled(true);
  return 1;
}

void XUIImgFromAssets::OnEnable() {
  // The reference is read directly instead of through RawImg, so enabling never creates the child,
  // and an empty raw image stays off.
  if (engine::RawImage* raw = _imgRawCs.Get(); raw && raw->texture()) raw->set_enabled(true);
}

void XUIImgFromAssets::OnDisable() {
  if (engine::RawImage* raw = _imgRawCs.Get()) raw->set_enabled(false);
}

void XUIImgFromAssets::OnDestroy() {
  engine::RawImage* raw = _imgRawCs.Get();
  // The texture is detached first, because the child is destroyed later than the texture, which
  // goes at once.
  if (raw) raw->set_texture(nullptr);
  if (engine::RectTransform* rt = _imgRawRectTrans.Get()) engine::Destroy(rt->gameObject());
  DestroyOwnedTexture();
}
