#include "ui/XUIImgHeadLocal.h"

#include "foundation/XFileUtil.h"
#include "pak/XLocalAssetManager.h"

engine::RawImage* XUIImgHeadLocal::rawImgCS() const {
  if (engine::RawImage* raw = _rawImgCS.Get()) return raw;
  if (engine::GameObject* obj = rawImgObj.Get()) return obj->GetComponent<engine::RawImage>();
  return nullptr;
}

bool XUIImgHeadLocal::IsSameTexture(const engine::Texture* tex) const {
  engine::RawImage* raw = rawImgCS();
  const engine::Texture* shown = raw ? raw->texture() : nullptr;
  if (!shown || !tex) return false;
  return XFileUtil::FileNameTitle(shown->name()) == XFileUtil::FileNameTitle(tex->name());
}

void XUIImgHeadLocal::OnHeadLoadedFromMgr(const std::string& key,
                                          const std::shared_ptr<engine::Texture2D>& tex,
                                          const std::string& path) {
  if (IsDestroyed() || !gameObject() || gameObject()->IsDestroyed()) return;
  engine::RawImage* raw = rawImgCS();
  if (!raw || agentKey.empty() || agentKey != key || !tex || tex->IsDestroyed()) return;
  if (IsSameTexture(tex.get()) && !mIsNeedUpdate) return;
  mIsNeedUpdate = false;
  imagePath = path;
  imageTex = tex;
  if (imageSpr) {
    engine::DestroyImmediate(imageSpr.get());
    imageSpr.reset();
  }
  raw->set_texture(tex);
  raw->set_enabled(true);
  if (engine::Image* image = imageCs.Get()) {
    image->set_sprite(nullptr);
    image->set_enabled(false);
  }
}

void XUIImgHeadLocal::SetDefaultImg() {
  if (mDefaultAction) mDefaultAction();
  agentKey.clear();
  if (engine::RawImage* raw = rawImgCS()) raw->set_enabled(false);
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
  if (imageSpr) {
    engine::DestroyImmediate(imageSpr.get());
    imageSpr.reset();
  }
}
