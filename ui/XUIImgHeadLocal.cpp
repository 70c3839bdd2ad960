/*
 * Connects one on-screen head picture with the cache that loads it. Start sends the request, and
 * the cache answers through OnHeadLoadedFromMgr, possibly after the key has changed or the object
 * has gone, so that method checks both before it touches the display. SetDefaultImg and ResetValue
 * clear the key, which makes answers still on their way be ignored. The raw image is looked up or
 * made through rawImgCS whenever it is needed.
 */
#include "ui/XUIImgHeadLocal.h"

#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "foundation/XFileUtil.h"
#include "pak/XLocalAssetManager.h"

engine::RawImage* XUIImgHeadLocal::rawImgCS() {
  if (engine::RawImage* raw = _rawImgCS.Get()) return raw;
  if (engine::GameObject* obj = rawImgObj.Get()) return obj->GetComponent<engine::RawImage>();
  engine::GameObject* self = gameObject();
  if (!self || self->IsDestroyed() || !self->activeInHierarchy()) return nullptr;
  engine::GameObject* child = engine::GameObject::Create(TAG);
  child->set_layer(self->layer());
  engine::RectTransform* rt = engine::RectTransform::Require(child);
  child->transform()->SetParent(transform(), false);
  rt->set_anchorMin(anchMin);
  rt->set_anchorMax(anchMax);
  rt->set_pivot({0.5f, 0.5f});
  rt->set_offsetMin({0, 0});
  rt->set_offsetMax({0, 0});
  child->transform()->set_localScale(transform()->localScale());
  auto* raw = child->AddComponent<engine::RawImage>();
  // The element stays off until a picture arrives, so no blank rectangle shows while the cache is
  // loading.
  raw->set_enabled(false);
  rawImgObj = child;
  _rawImgCS = raw;
  return raw;
}

bool XUIImgHeadLocal::IsSameTexture(const std::string& texName) {
  engine::RawImage* raw = rawImgCS();
  const engine::Texture* shown = raw ? raw->texture() : nullptr;
  if (!shown) return false;
  return XFileUtil::FileNameTitle(shown->name()) == XFileUtil::FileNameTitle(texName);
}

void XUIImgHeadLocal::Awake() {
  isDestroyed = false;
  imageCs = gameObject()->GetComponent<engine::Image>();
}

void XUIImgHeadLocal::OnHeadLoadedFromMgr(const std::string& key,
                                          const std::shared_ptr<engine::Texture2D>& tex,
                                          const std::string& path) {
  if (isDestroyed || IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  // An answer counts only for the current key: if "A" was requested and the component now stands
  // for "B", the picture for "A" is dropped.
  if (key.empty() || agentKey.empty() || agentKey != key) return;
  engine::RawImage* raw = rawImgCS();
  if (!raw || !tex || tex->IsDestroyed()) return;
  // A picture with the same name is skipped to spare the work below, unless MarkIsNeedUpdate was
  // called; that flag lets new content through under an unchanged name and is used up by one
  // update.
  if (IsSameTexture(tex->name()) && !mIsNeedUpdate) return;
  mIsNeedUpdate = false;
  imagePath = path;
  imageTex = tex;
  if (imageSpr) {
    engine::DestroyImmediate(imageSpr.get());
    imageSpr.reset();
  }
  raw->set_texture(tex);
  if (engine::RectMask2D* mask = rectMask2D.Get()) {
    // Off and on again, so the mask clips the new picture.
    engine::GameObject* maskObj = mask->gameObject();
    maskObj->SetActive(false);
    maskObj->SetActive(true);
  }
  raw->set_enabled(true);
  // ResetValue forgets the plain image, so it is looked up again here; otherwise it would stay
  // visible together with the new picture.
  if (!imageCs) imageCs = gameObject()->GetComponent<engine::Image>();
  if (engine::Image* image = imageCs.Get()) {
    image->set_sprite(nullptr);
    image->set_enabled(false);
  }
}

void XUIImgHeadLocal::SetDefaultImg() {
  // The action runs while agentKey still holds the old key, so it can read it. A key set by the
  // action would be wiped by the next line.
  if (mDefaultAction) mDefaultAction();
  agentKey.clear();
  if (engine::RawImage* raw = rawImgCS()) raw->set_enabled(false);
}

void XUIImgHeadLocal::ResetValue() {
  // The cache is told before the key is cleared, and only when there is a key.
  if (!agentKey.empty())
    if (auto cache = XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD)) cache->RemoveNullUrl(this);
  agentKey.clear();
  headUrl.clear();
  headUptime = 0;
  imageCs = {};
}

void XUIImgHeadLocal::RequestHeadTexByMgr() {
  if (!IsValidHeadRequest()) return;
  if (auto cache = XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD))
    cache->OnAgentRequestAsset_HeadLocal(this);
}

void XUIImgHeadLocal::Start() { RequestHeadTexByMgr(); }

void XUIImgHeadLocal::OnDestroy() {
  if (auto cache = XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD)) {
    cache->OnAgentRemove_HeadLocal(this);
    cache->RemoveNullUrl(this);
  }
  // The image lets go of its sprite before the component's own sprite is destroyed, so it never
  // refers to a dead one.
  if (engine::Image* image = imageCs.Get()) image->set_sprite(nullptr);
  if (imageSpr) {
    engine::DestroyImmediate(imageSpr.get());
    imageSpr.reset();
  }
  // This drops only the reference, since the texture itself belongs to the cache.
  imageTex.reset();
  // The fields are read directly because rawImgCS could create a new child during destruction.
  if (engine::RawImage* raw = _rawImgCS.Get()) raw->set_texture(nullptr);
  else if (engine::GameObject* obj = rawImgObj.Get())
    if (auto* r = obj->GetComponent<engine::RawImage>()) r->set_texture(nullptr);
  rawImgObj = {};
  _rawImgCS = {};
  mDefaultAction = nullptr;
  isDestroyed = true;
}
