/*
 * Sends platform queries and settings to the mini-game platform object, and hands clipboard,
 * stored settings and bundle work to the engine or the HTTP layer. InstallCoreHooks has to run
 * before the core layer can reach the frame-rate and audio code here through its hooks. An audio
 * unit keeps its sounds in one map keyed by file name, and playing, muting, pausing and clearing
 * all work on that map. The OS id and the profile flag are cached in statics, where -1 means not
 * worked out yet.
 */
#include "net/XWxMini.h"

#include "core/XAudioManager.h"
#include "core/XEngineVarient.h"
#include "core/XFrameRate.h"
#include "engine/GUIUtility.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "net/XWebManager.h"
#include "platform/MiniGamePlatform.h"

namespace {
zplatform::MiniGamePlatform& Mini() { return zplatform::MiniGamePlatform::Get(); }
}  // namespace

std::string XWxMini::miniProgramVersion() { return Mini().SystemText("miniProgramVersion"); }
std::string XWxMini::platform() { return Mini().SystemText("platform"); }
std::string XWxMini::brand() { return Mini().SystemText("brand"); }
std::string XWxMini::model() { return Mini().SystemText("model"); }
std::string XWxMini::system() { return Mini().SystemText("system"); }

bool XWxMini::IsWxMiniValid() { return Mini().IsValid(); }
bool XWxMini::InitStart(bool bDebug) {
  (void)bDebug;
  // True even when IsWxMiniValid() is false, so this result does not tell whether the platform is
  // there.
  return true;
}
void XWxMini::HideLoadingPage() { Mini().HideLoadingPage(); }
void XWxMini::ReportGameStart() { Mini().ReportGameStart(); }
std::string XWxMini::GetWxMiniAppVersion() { return Mini().AppVersion(); }
void XWxMini::SetTargetFrameRate(int frameRate) { Mini().SetTargetFrameRate(frameRate); }
void XWxMini::SetWxDataCdn(const std::string& url) { Mini().SetDataCdn(url); }

int32_t XWxMini::platformOsId() {
  // 0 is a finished answer too: an empty or unknown OS text is cached like the others and the
  // platform is not asked again.
  if (gPlatformOsId < 0) {
    std::string os = XString::ToLowerAscii(platform());
    // The whole lower-cased text must match: "iOS" gives 3, but "iOS 17" would give 0.
    gPlatformOsId = os == "ios" ? 3 : os == "android" ? 2 : os == "windows" ? 1 : 0;
  }
  return gPlatformOsId;
}

bool XWxMini::IsAppWasProfile() {
  if (gIsAppWasProfile < 0) {
    auto title = XEngineVarient::jsonAppPfTitle();
    // The && binds tighter than the ?:, so *title is read only when a title exists. A missing
    // title is cached as 0, and a title that turns up later goes unseen until the flag is set back
    // to -1.
    gIsAppWasProfile = title && XString::StringIndexOf(*title, "profile", true) != std::string::npos ? 1 : 0;
  }
  return gIsAppWasProfile == 1;
}

void XWxMini::UpdateWebPlatformMatKeyword(engine::Renderer* renderer, int osId) {
  // The lambda's Material* argument picks the material overload, so this does not call itself. It
  // captures nothing, which is what lets it convert to the plain function pointer the walk takes.
  ForEachSharedMaterial(renderer, osId,
                        [](engine::Material* m, int id) { UpdateWebPlatformMatKeyword(m, id); });
}

void XWxMini::ForEachSharedMaterial(engine::Renderer* renderer, int osId,
                                    void (*step)(engine::Material* material, int osId)) {
  if (!engine::IsAlive(renderer) || !step) return;
  // A copy: a step may change the renderer's list.
  const auto materials = renderer->sharedMaterials();
  // IsDestroyed is tested just before each step, so a material destroyed by an earlier step is
  // skipped.
  for (const auto& m : materials)
    if (m && !m->IsDestroyed()) step(m.get(), osId);
}

void XWxMini::InstallCoreHooks() {
  XFrameRate::SetWxMiniHooks({&XWxMini::IsWxMiniValid, &XWxMini::SetTargetFrameRate});
  // The unit is handed over together with the result of CreateAudio, even when that result is
  // false, so the receiver has to look at the bool and not only at the pointer.
  XAudioManager::SetWxMiniAudioCreator([](const std::string& name, int presetCount, bool bLoop) {
    auto unit = std::make_shared<XWxMiniAudioUnit>();
    bool created = unit->CreateAudio(name, presetCount, bLoop);
    return std::pair<std::shared_ptr<XAudioBase>, bool>(unit, created);
  });
}

// ---- audio

void XWxMiniAudioContext::DestroyAudio(bool removeOnParent) {
  // The erase drops the map's reference, which may be the last one, so no member may be touched
  // after it. mUnit is a raw pointer: the unit must still exist when this runs with true.
  if (removeOnParent && mUnit) mUnit->mAudioContexts.erase(mAudioName);
}

bool XWxMiniAudioUnit::CreateAudio(const std::string& name, int presetCount, bool bLoop) {
  return XAudioBase::CreateAudio(XAudioMode::WxMiniAudio, name, presetCount, bLoop);
}

void XWxMiniAudioUnit::Dispose() { XAudioBase::Dispose(); }

void XWxMiniAudioUnit::DestroyAudio() {
  // Each context goes without removing itself; the table is emptied once afterwards.
  auto contexts = mAudioContexts;
  // The copied map holds a second reference to each context, so none is deleted during the walk.
  for (auto& [name, context] : contexts) context->DestroyAudio(false);
  mAudioContexts.clear();
}

void XWxMiniAudioUnit::ClearAudio(bool bForceClear) {
  (void)bForceClear;
  // Either value of bForceClear drops every context.
  DestroyAudio();
}

void XWxMiniAudioUnit::AudioClean(int number) {
  (void)number;
  // Contexts are keyed by name and have no index, so the number cannot select one.
  XLog::LogError("WXAudio unsupported find by index");
}

bool XWxMiniAudioUnit::AudioPlay(const std::string& audioUrl, bool bSole) {
  if (audioUrl.empty()) {
    XLog::LogWarning("WXAudio audioUrl is empty | ");
    return false;
  }
  // The last section of the address's path, without its query or fragment.
  std::string path = audioUrl.substr(0, audioUrl.find_first_of("?#"));
  // "a/bgm.mp3?v=2" gives "bgm.mp3", so files of the same name in different folders, or with
  // different queries, count as one sound.
  std::string name = XFileUtil::PathGetLastSplit(path, '/');
  // Tested before the sole and limit rules: a name already held reports success and changes
  // nothing, even with bSole set or the map full.
  if (mAudioContexts.count(name)) return true;
  // Emptying the map before the count test lets a sole sound in whenever the preset is at least 1.
  if (bSole) ClearAudio(true);
  // With a preset of 2, a map of 0 or 1 sounds accepts another and a map of 2 refuses it.
  if (static_cast<int64_t>(mAudioContexts.size()) >= audioCountPreset) {
    XLog::LogWarning("WXAudio Context Count Reach Max | ", audioCountPreset);
    return false;
  }
  // The loop setting is copied at this moment; a later change of audioLoop does not reach this
  // context.
  mAudioContexts[name] = std::make_shared<XWxMiniAudioContext>(this, name, audioUrl, audioLoop);
  return true;
}

bool XWxMiniAudioUnit::AudioIsPlaying() {
  for (auto& [name, context] : mAudioContexts)
    if (context->isPlaying()) return true;
  return false;
}
void XWxMiniAudioUnit::AudioMute(bool b) {
  // Reaches only the contexts held now; AudioPlay does not pass an earlier mute on to a new one.
  for (auto& [name, context] : mAudioContexts) context->set_mute(b);
}
void XWxMiniAudioUnit::AudioVolume(float vol) {
  for (auto& [name, context] : mAudioContexts) context->set_volume(vol);
}
void XWxMiniAudioUnit::AudioPause(bool bPause) {
  for (auto& [name, context] : mAudioContexts) bPause ? context->Pause() : context->Play();
}
void XWxMiniAudioUnit::AudioStop() {
  for (auto& [name, context] : mAudioContexts) context->Stop();
}

std::shared_ptr<XWxMiniAudioContext> XWxMiniAudioUnit::FindExistAudio(const std::string& name) const {
  auto it = mAudioContexts.find(name);
  // Uses find because operator[] would insert an empty entry, which the loops above would then
  // dereference.
  return it == mAudioContexts.end() ? nullptr : it->second;
}

// ---- clipboard, stored settings, touches

int32_t XWxMiniBundle::LoadXBundleAsync(const std::string& bundleUrl, const std::string& bundleName,
                                        const std::optional<std::string>& tips, int32_t retryMax,
                                        XHttpDelegate::OnHttpDownBundle callback) {
  (void)tips;
  // The refusal shows only in the return value; the callback is not called for it.
  if (bundleUrl.empty()) return -1;
  XWebManager::HttpDownBundle(bundleUrl, bundleName, bundleName, retryMax, std::move(callback), nullptr);
  return 0;
}

void XWxMiniBundle::UnloadXBundle(const std::shared_ptr<engine::AssetBundle>& bundle,
                                  bool unloadAllLoadedObjects) {
  if (bundle && !bundle->IsDestroyed()) bundle->Unload(unloadAllLoadedObjects);
}

void XWxMiniClipboard::GetClipboard(const OnClipboardGet& callback) {
  // The callback runs before this method returns, and without one the clipboard is not read.
  if (callback) callback(engine::GUIUtility::systemCopyBuffer());
}
void XWxMiniClipboard::SetClipboard(const std::string& s, const OnClipboardSet& callback) {
  (void)callback;
  engine::GUIUtility::set_systemCopyBuffer(s);
}

void XWxMiniPlayerPrefs::SetInt(const std::string& key, int value) {
  // Keys go to the engine's own store unchanged, so they share one namespace with code that uses
  // engine::PlayerPrefs directly.
  engine::PlayerPrefs::SetInt(key, value);
}
int XWxMiniPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return engine::PlayerPrefs::GetInt(key, defaultValue);
}
void XWxMiniPlayerPrefs::SetString(const std::string& key, const std::string& value) {
  engine::PlayerPrefs::SetString(key, value);
}
std::string XWxMiniPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return engine::PlayerPrefs::GetString(key, defaultValue);
}
void XWxMiniPlayerPrefs::SetFloat(const std::string& key, float value) {
  engine::PlayerPrefs::SetFloat(key, value);
}
float XWxMiniPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return engine::PlayerPrefs::GetFloat(key, defaultValue);
}
void XWxMiniPlayerPrefs::DeleteAll() { engine::PlayerPrefs::DeleteAll(); }
void XWxMiniPlayerPrefs::DeleteKey(const std::string& key) { engine::PlayerPrefs::DeleteKey(key); }
bool XWxMiniPlayerPrefs::HasKey(const std::string& key) { return engine::PlayerPrefs::HasKey(key); }
void XWxMiniPlayerPrefs::Save() { engine::PlayerPrefs::Save(); }

engine::Touch XWxMiniTouch::GetTouch(int index) {
  (void)index;
  // touchCount() is 0, so a loop over the touches never asks for one; a direct call gets this
  // neutral touch whatever the index.
  engine::Touch t;
  t.tapCount = 0;
  t.phase = static_cast<engine::TouchPhase>(0);
  return t;
}
