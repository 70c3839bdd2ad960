#pragma once
// XAudioManager: the manager of the sound channels. It creates, finds and removes channels by
// name; engine channels are built under the manager object's "XAudio" child (which also holds
// the audio listener), mini-game channels come from the layer that has that platform. Main
// thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/XAudioBase.h"
#include "core/XUManager.h"
#include "engine/Audio.h"
#include "foundation/XKeyValueList.h"

class XAudioManager : public XUManager {
 public:
  using AudioList = XKeyValueList<std::string, std::shared_ptr<XAudioBase>>;

  static XAudioManager* Instance() { return gInstance; }
  static inline XAudioManager* gInstance = nullptr;
  static inline engine::Ref<engine::GameObject> objXAudio;
  // Channels by name in creation order; made by InitStart.
  static inline std::unique_ptr<AudioList> audioList;

  // objXAudio = the manager object's child "XAudio"; a new, empty channel list.
  bool InitStart();

  static bool AddAudio(const std::optional<std::string>& name, int presetCount, bool bLoop,
                       const std::optional<std::string>& parentName, XAudioMode audioMode);
  static bool AddAudio(const std::optional<std::string>& name, int presetCount, bool bLoop,
                       const std::optional<std::string>& parentName, int audioMode) {
    return AddAudio(name, presetCount, bLoop, parentName, static_cast<XAudioMode>(audioMode));
  }
  static XAudioBase* FindXAudio(const std::optional<std::string>& name);
  static std::shared_ptr<XAudioBase> FindXAudioShared(const std::optional<std::string>& name);
  static bool RemoveAudio(const std::optional<std::string>& name);
  static void ClearAudioClip(const std::optional<std::string>& name, int number);
  static void ClearAllAudioClip(bool bForceClear);
  static void PrintAudioSettings();
  // The text PrintAudioSettings logs.
  static std::string AudioSettingsText();
  static engine::AudioConfiguration GetAudioConfigure() { return engine::AudioSettings::GetConfiguration(); }
  static void SetAudioConfigure(const engine::AudioConfiguration& configuration) { (void)configuration; }
  static void InitAudioSettings() {}

  // Makes a mini-game channel and runs its own creation (name, voice count, loop); the created
  // flag is the creation's answer. Installed by the mini-game layer; without it such channels
  // cannot be made.
  using WxMiniAudioCreator =
      std::function<std::pair<std::shared_ptr<XAudioBase>, bool>(const std::string& name, int presetCount, bool bLoop)>;
  static void SetWxMiniAudioCreator(WxMiniAudioCreator creator);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
