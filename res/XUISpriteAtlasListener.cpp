/*
 * Answers the engine's requests for sprite atlases and keeps images hidden until the atlas with
 * their sprite has arrived. A request makes one loader per bundle, which fetches the atlas, passes
 * it to the engine's action, marks itself loaded and has the listener wake the waiting shows. An
 * enabled XUISpriteShow registers under its sprite's bundle, found in the table that
 * AddSprite_BundleName must have filled before, or switches its image on when there is nothing to
 * wait for. The tables are made in the listener's Awake, and its static instance is where loaders,
 * shows and callers meet.
 */
#include "res/XUISpriteAtlasListener.h"

#include <exception>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "res/XResourceInterface.h"
#include "res/XResourceLoader.h"
#include "res/XResourceTag.h"
#include "res/XResourceUtility.h"

namespace {

using RequestHandler = engine::Callback<void(const std::string&, const engine::SpriteAtlasManager::AtlasAction&)>;

RequestHandler HandlerOf(XUISpriteAtlasListener* listener) {
  return RequestHandler::Bind(listener, &XUISpriteAtlasListener::OnSpriteAtlasRequested);
}

bool InEditorMode() { return XEngineVarient::GetResMode() == XResMode::Editor; }

}  // namespace

// ---- XSpriteAtlasLoader

void XSpriteAtlasLoader::ReloadSpriteAtlas() {
  if (!saAction || atlasTag.empty()) return;
  if (XEngineVarient::GetResMode() == XResMode::ResWebGL) {
    // The callback holds the loader, so it survives even if the listener empties its list before
    // the atlas comes.
    auto self = shared_from_this();
    auto done = XResourceLoader::ResLoaderCallback::Native(
        [self](int32_t, std::string, std::shared_ptr<engine::Object> asset) {
          // A missing asset or one of another type leaves isLoaded as it was, and no waiting show
          // is woken.
          if (auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(asset)) self->OnAtlas(atlas);
        });
    XResourceInterface::FindSpriteAtlasAsync(std::nullopt, atlasTag, atlasTag, nullptr, nullptr, resTag, 0,
                                             std::move(done));
    return;
  }
  if (auto atlas = XResourceInterface::FindSpriteAtlas(std::nullopt, atlasTag, atlasTag, resTag)) OnAtlas(atlas);
}

void XSpriteAtlasLoader::OnAtlas(const std::shared_ptr<engine::SpriteAtlas>& atlas) {
  auto keep = shared_from_this();  // the action may end the listener and its loader list
  XUISpriteAtlasListener::UIImageTrackListFilter();
  saAction(atlas);
  // Set before the shows are woken: one that registers again must find the atlas loaded, or it
  // would wait for a call that has already happened.
  isLoaded = true;
  if (auto* listener = XUISpriteAtlasListener::Instance()) listener->DoSALoaded(saBundleName);
}

// ---- XUISpriteAtlasListener

XUISpriteAtlasListener* XUISpriteAtlasListener::Get(engine::GameObject* go, bool bAutoCreate) {
  if (!engine::IsAlive(go)) return nullptr;
  auto* listener = go->GetComponent<XUISpriteAtlasListener>();
  if (!listener && bAutoCreate) listener = go->AddComponent<XUISpriteAtlasListener>();
  return listener;
}

void XUISpriteAtlasListener::Awake() {
  gInstance = this;
  SALoaderList = std::make_shared<LoaderList>();
  SpriteBindDict = std::make_shared<std::map<std::string, WaitList>>();
  allSpriteDict = std::make_shared<std::map<std::string, std::string>>();
  UIImageTrackListInit();
}

void XUISpriteAtlasListener::OnEnable() { engine::SpriteAtlasManager::atlasRequested().Add(HandlerOf(this)); }

void XUISpriteAtlasListener::OnDisable() { engine::SpriteAtlasManager::atlasRequested().Remove(HandlerOf(this)); }

void XUISpriteAtlasListener::OnDestroy() {
  // A listener that another one's Awake has replaced skips the teardown, so the instance pointer
  // stays with the newer one.
  if (gInstance != this) return;
  if (SALoaderList) SALoaderList->Clear();
  SALoaderList.reset();
  SpriteBindDict.reset();
  allSpriteDict.reset();
  gInstance = nullptr;
}

std::shared_ptr<engine::Component> XUISpriteAtlasListener::Clone() const {
  auto c = std::make_shared<XUISpriteAtlasListener>();
  c->set_enabled(enabled());
  return c;
}

bool XUISpriteAtlasListener::GetSaIsLoaded(const std::string& bundleName) {
  if (!SALoaderList) return false;
  auto loader = SALoaderList->GetValueByKey(bundleName);
  return loader && loader->isLoaded;
}

void XUISpriteAtlasListener::ReloadSpriteAtlas(const std::string& bundleName) {
  if (!SALoaderList) return;
  if (auto loader = SALoaderList->GetValueByKey(bundleName)) loader->ReloadSpriteAtlas();
}

// Points at the engine's own list, so the filter edits that list in place.
void XUISpriteAtlasListener::UIImageTrackListInit() { uiImageTrackedList = &engine::Image::TrackedTexturelessImages(); }

void XUISpriteAtlasListener::UIImageTrackListFilter() {
  if (!uiImageTrackedList) return;
  auto& list = *uiImageTrackedList;
  // Runs backwards, so an erase shifts only entries already visited.
  for (size_t i = list.size(); i-- > 0;) {
    engine::Image* image = list[i].Get();
    if (!image || !image->activeSprite()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void XUISpriteAtlasListener::AddSprite_BundleName(const std::string& spriteName, const std::string& bundleName) {
  if (gInstance) gInstance->AddSprite(spriteName, bundleName);
}

void XUISpriteAtlasListener::ClearAllSprite_BundleName() {
  if (gInstance) gInstance->ClearSpriteDict();
}

void XUISpriteAtlasListener::AddSprite(const std::string& spriteName, const std::string& bundleName) {
  // A sprite name listed twice keeps its first bundle.
  if (allSpriteDict) allSpriteDict->emplace(spriteName, bundleName);
}

void XUISpriteAtlasListener::ClearSpriteDict() {
  if (allSpriteDict) allSpriteDict->clear();
}

std::optional<std::string> XUISpriteAtlasListener::GetBundlePahtBySpriteName(
    const std::optional<std::string>& spriteName) const {
  if (!spriteName || !allSpriteDict) return std::nullopt;
  std::string name = *spriteName;
  static constexpr std::string_view kClone = "(Clone)";
  // Names are cleaned only when they end in the suffix: "Hero(Clone)(Clone)" becomes "Hero", while
  // "A(Clone)B" stays. Letter case is kept.
  if (name.size() >= kClone.size() && name.compare(name.size() - kClone.size(), kClone.size(), kClone) == 0)
    for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at)) name.erase(at, kClone.size());
  auto it = allSpriteDict->find(name);
  if (it == allSpriteDict->end()) return std::nullopt;
  return it->second;
}

// True tells the caller to hide its image until DoSALoaded calls back. False covers the cases with
// nothing to wait for, including an unknown sprite or an error, so no image is hidden that nobody
// would switch on again.
bool XUISpriteAtlasListener::SpriteBindRegist(const std::string& spriteName, int32_t instanceID, XUISpriteShow* show) {
  if (InEditorMode()) return false;
  try {
    auto bundle = GetBundlePahtBySpriteName(spriteName);
    if (!bundle || !SpriteBindDict) return false;
    // Both must hold: the atlas was handed over once, and its bundle is still loaded now.
    if (GetSaIsLoaded(*bundle) && XResourceUtility::IsBundleLoaded(*bundle)) return false;
    WaitList& waiting = (*SpriteBindDict)[*bundle];
    if (!waiting.ContainsKey(instanceID))
      waiting.Add(instanceID, engine::Ref<XUISpriteShow>(std::static_pointer_cast<XUISpriteShow>(show->shared_from_this())));
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    return false;
  }
}

void XUISpriteAtlasListener::SpriteBindRemove(const std::string& spriteName, int32_t instanceID) {
  try {
    auto bundle = GetBundlePahtBySpriteName(spriteName);
    if (!bundle || !SpriteBindDict) return;
    auto it = SpriteBindDict->find(*bundle);
    if (it == SpriteBindDict->end()) return;
    it->second.Remove(instanceID);
    if (it->second.Count() == 0) SpriteBindDict->erase(it);
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
  }
}

void XUISpriteAtlasListener::DoSALoaded(const std::string& bundlePath) {
  if (!SpriteBindDict) return;
  auto it = SpriteBindDict->find(bundlePath);
  if (it == SpriteBindDict->end()) return;
  // Taken out first: switching an image on may register or remove shows.
  WaitList waiting = std::move(it->second);
  SpriteBindDict->erase(it);
  // Walks from the last added to the first; a show destroyed meanwhile gives null and is skipped.
  for (int32_t i = waiting.Count(); i-- > 0;)
    if (XUISpriteShow* show = waiting.GetValueAt(i).Get()) show->DoSaLoaded();
}

void XUISpriteAtlasListener::OnSpriteAtlasRequested(const std::string& atlasTag,
                                                    const engine::SpriteAtlasManager::AtlasAction& action) {
  if (atlasTag.empty()) {
    XLog::LogWarning("OnSpriteAtlasRequested atlasTag = null");
    return;
  }
  // This name keys the loaders and, through DoSALoaded, the waiting lists, so bundle names given
  // to AddSprite must have the same form.
  const std::string bundleName = XUtility::FormatBundleNameByPath(atlasTag, true);
  if (ZelmoraLauncher::IsPrintBundleLog() && !ZelmoraLauncher::PrintBundleMatchLogOnly())
    XLog::LogSpriteAtlasLog("[SpriteAtlas] [Request] | " + atlasTag + " | " + bundleName);
  if (XResourceUtility::IsInLoaderList(bundleName)) return;
  if (!SALoaderList) return;
  auto loader = SALoaderList->GetValueByKey(bundleName);
  if (!loader) {
    loader = std::make_shared<XSpriteAtlasLoader>();
    loader->saBundleName = bundleName;
    loader->resTag = XResourceTag::RESOURCE_TAG_UI;
    loader->atlasTag = atlasTag;
    loader->saAction = action;
    SALoaderList->Add(bundleName, loader);
  }
  // Also runs for a loader made by an earlier request, which then uses the action stored at that
  // time.
  loader->ReloadSpriteAtlas();
}

// ---- XUISpriteShow

void XUISpriteShow::Awake() {
  isDestroyed = false;
  uiImage = engine::Ref<engine::Image>(GetComponent<engine::Image>());
  spriteRender = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
  spriteName.clear();
  if (engine::Image* image = uiImage.Get(); image && image->sprite()) spriteName = image->sprite()->name();
  // With both components present, the renderer's sprite name wins.
  if (engine::SpriteRenderer* r = spriteRender.Get(); r && r->sprite()) spriteName = r->sprite()->name();
  instanceID = gameObject()->GetInstanceID();
  // 0 means not yet recorded, 1 that the image was on at first, -1 that it was off. NeedsHandling
  // turns -1 away, so OnEnable does not switch on an image that began off.
  if (oriEnabledFlag == 0) oriEnabledFlag = GetImgOrSpEnabled() ? 1 : -1;
}

bool XUISpriteShow::NeedsHandling() const {
  return !InEditorMode() && oriEnabledFlag != -1 && instanceID != 0 && !spriteName.empty() &&
         spriteName != "UISprite" && XUISpriteAtlasListener::Instance();
}

void XUISpriteShow::OnEnable() {
  if (!IsValid() || !NeedsHandling()) return;
  if (XUISpriteAtlasListener::Instance()->SpriteBindRegist(spriteName, instanceID, this))
    SetImgOrSpDisable();
  else
    SetImgOrSpEnable();
}

void XUISpriteShow::OnDestroy() {
  // Must come before the name is cleared, since the removal finds the bundle by it.
  if (!spriteName.empty())
    if (auto* listener = XUISpriteAtlasListener::Instance()) listener->SpriteBindRemove(spriteName, instanceID);
  uiImage = {};
  spriteRender = {};
  spriteName.clear();
  isDestroyed = true;
}

// Switches off the drawing component, not the game object, so this show stays enabled and its
// OnEnable does not run again.
void XUISpriteShow::SetImgOrSpDisable() {
  if (!IsValid()) return;
  if (auto* image = uiImage.Get()) image->set_enabled(false);
  if (auto* r = spriteRender.Get()) r->set_enabled(false);
}

void XUISpriteShow::SetImgOrSpEnable() {
  if (!IsValid()) return;
  if (auto* image = uiImage.Get()) image->set_enabled(true);
  if (auto* r = spriteRender.Get()) r->set_enabled(true);
}

bool XUISpriteShow::GetImgOrSpEnabled() const {
  if (!IsValid()) return false;
  if (auto* image = uiImage.Get()) return image->enabled();
  if (auto* r = spriteRender.Get()) return r->enabled();
  return false;
}

std::shared_ptr<engine::Component> XUISpriteShow::Clone() const {
  auto c = std::make_shared<XUISpriteShow>();
  // Copied because a show may be cloned while its image is hidden for a pending atlas; the copy's
  // Awake would otherwise record that image as off.
  c->oriEnabledFlag = oriEnabledFlag;
  c->set_enabled(enabled());
  return c;
}

// ---- XUISpriteSetting

engine::SpriteRenderer* XUISpriteSetting::Renderer() {
  // The flag remembers a lookup that found nothing as well, so a renderer added later is not
  // picked up.
  if (!_sprRenderLooked) {
    _sprRender = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    _sprRenderLooked = true;
  }
  return _sprRender.Get();
}

void XUISpriteSetting::set_sprSize(engine::Vector2 v) {
  // Squared length: differences below 0.00001 count as none, so setting the same size again costs
  // no update.
  if ((v - _sprSize).sqrMagnitude() < 1e-10f) return;
  _sprSize = v;
  UpdateSpriteSettings();
}

void XUISpriteSetting::UpdateSpriteSettings() {
  engine::SpriteRenderer* r = Renderer();
  // The size is already stored, so a later call can still apply it once the renderer is sliced.
  if (!r || r->drawMode() != engine::SpriteDrawMode::Sliced) return;
  if ((r->size() - _sprSize).sqrMagnitude() >= 1e-10f) r->set_size(_sprSize);
}

std::shared_ptr<engine::Component> XUISpriteSetting::Clone() const {
  auto c = std::make_shared<XUISpriteSetting>();
  // The cached renderer is left out, so the copy looks up its own.
  c->_sprSize = _sprSize;
  c->set_enabled(enabled());
  return c;
}
