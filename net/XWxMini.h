#pragma once
// The seam for the mini-game platform of the web build: every part that behaves differently
// there asks XWxMini::IsWxMiniValid() or calls these classes instead of the engine. The
// platform (zplatform::MiniGamePlatform) is absent outside the web build, so the layer is
// inert: not valid, empty texts, settings ignored; clipboard, stored settings and touches fall
// back to the engine's (or to neutral values). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/XAudioBase.h"
#include "engine/AssetBundle.h"
#include "engine/Input.h"
#include "net/XHttpBase.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

class XWxMini {
 public:
  static std::string miniProgramVersion();
  static std::string platform();
  static std::string brand();
  static std::string model();
  static std::string system();

  static bool IsWxMiniValid();
  static bool InitStart(bool bDebug);
  static void Destroy() {}
  static void HideLoadingPage();
  static void NotchFit() {}
  static void SetTouchInputOverride() {}
  static void ReportGameStart();
  static std::string GetWxMiniAppVersion();
  static void SetTargetFrameRate(int frameRate);
  static void SetWxDataCdn(const std::string& url);
  static void SetTextInputFieldUp(const void* inputField) { (void)inputField; }
  static void SetTextInputFieldPringLog(bool b) { (void)b; }

  // 3 iOS, 2 Android, 1 Windows, 0 otherwise, from the platform's OS text; worked out once.
  static int32_t platformOsId();
  // Whether the profile's platform title mentions "profile"; worked out once.
  static bool IsAppWasProfile();

  static bool IsWxminiOsIos() { return false; }
  static bool IsWxminiOsAndroid() { return false; }
  static bool IsWxminiOsWindows() { return false; }
  static bool IsWxminiOsMac() { return false; }
  static bool IsWxminiOsDevTool() { return false; }
  // The web platform's low bone-animation shader for a baked-animation material; an empty step
  // outside the web build.
  static void SwitchWebPlatformAnimBoneLowShader(engine::Material* material) { (void)material; }
  // The web platform's material keyword for the OS id; an empty step outside the web build.
  static void UpdateWebPlatformMatKeyword(engine::Material* material, int osId) {
    (void)material;
    (void)osId;
  }
  // The material form for each of a present renderer's shared materials, in order.
  static void UpdateWebPlatformMatKeyword(engine::Renderer* renderer, int osId);
  // The renderer form's walk with any material step: each present shared material in order
  // (empty slots and destroyed materials skipped); nothing for a missing renderer.
  static void ForEachSharedMaterial(engine::Renderer* renderer, int osId,
                                    void (*step)(engine::Material* material, int osId));

  // Hands the frame-rate control and the mini-game audio channels to the core layer.
  static void InstallCoreHooks();

  static inline int32_t gPlatformOsId = -1;
  static inline int32_t gIsAppWasProfile = -1;
};

class XWxMiniAudioUnit;

// One sound of a mini-game channel. Without the platform it holds nothing and never plays.
class XWxMiniAudioContext {
 public:
  XWxMiniAudioContext(XWxMiniAudioUnit* unit, std::string audioName, std::string source, bool loop)
      : mUnit(unit), mAudioName(std::move(audioName)), mSource(std::move(source)), mLoop(loop) {}
  bool isPlaying() const { return false; }
  void set_mute(bool) {}
  void set_volume(float) {}
  void Play() {}
  void Pause() {}
  void Stop() {}
  // With removeOnParent the unit forgets this context too.
  void DestroyAudio(bool removeOnParent);
  const std::string& audioName() const { return mAudioName; }
  const std::string& source() const { return mSource; }

 private:
  XWxMiniAudioUnit* mUnit;
  std::string mAudioName;
  std::string mSource;
  bool mLoop;
};

class XWxMiniAudioUnit : public XAudioBase {
 public:
  std::map<std::string, std::shared_ptr<XWxMiniAudioContext>> mAudioContexts;

  void Dispose() override;
  void DestroyAudio() override;
  void ClearAudio(bool bForceClear) override;
  void AudioClean(int number) override;
  bool AudioPlay(const std::string& audioUrl, bool bSole) override;
  bool AudioIsPlaying() override;
  void AudioMute(bool b) override;
  void AudioVolume(float vol) override;
  void AudioPause(bool bPause) override;
  void AudioStop() override;
  using XAudioBase::CreateAudio;
  bool CreateAudio(const std::string& name, int presetCount, bool bLoop);
  std::shared_ptr<XWxMiniAudioContext> FindExistAudio(const std::string& name) const;
};

// Bundle loading of the web build: downloads through the HTTP layer, unloads through the engine.
class XWxMiniBundle {
 public:
  // -1 for an empty URL (nothing starts); otherwise starts XWebManager::HttpDownBundle with the
  // bundle name as name and label, retryMax and the callback, without a rate callback, and gives
  // 0. The result arrives through the callback.
  static int32_t LoadXBundleAsync(const std::string& bundleUrl, const std::string& bundleName,
                                  const std::optional<std::string>& tips, int32_t retryMax,
                                  XHttpDelegate::OnHttpDownBundle callback);
  // Unloads a present bundle, with or without the objects loaded from it.
  static void UnloadXBundle(const std::shared_ptr<engine::AssetBundle>& bundle, bool unloadAllLoadedObjects);
};

class XWxMiniClipboard {
 public:
  using OnClipboardGet = std::function<void(const std::string& data)>;
  using OnClipboardSet = std::function<void()>;
  // Answers at once with the system clipboard.
  static void GetClipboard(const OnClipboardGet& callback);
  // The callback is not called.
  static void SetClipboard(const std::string& s, const OnClipboardSet& callback);
};

class XWxMiniPlayerPrefs {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue);
  static void DeleteAll();
  static void DeleteKey(const std::string& key);
  static bool HasKey(const std::string& key);
  static void Save();
};

class XWxMiniTouch {
 public:
  static int touchCount() { return 0; }
  static engine::Touch GetTouch(int index);
};
