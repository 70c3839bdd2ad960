#pragma once
// Sound channels. A channel owns a fixed pool of voices (engine audio sources) and plays a clip
// on the first idle voice; it can be muted, turned down, paused, stopped or cleared as a whole.
// XAudioBase is the channel base; XAudioUnit the engine channel built as scene objects; the
// mini-game platform's channel (above this layer) derives from the base too. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

enum class XAudioMode : int32_t { None = 0, MotorAudio = 1, WxMiniAudio = 2 };

class XAudioBase {
 public:
  XAudioBase() = default;
  virtual ~XAudioBase() = default;
  XAudioBase(const XAudioBase&) = delete;
  XAudioBase& operator=(const XAudioBase&) = delete;

  XAudioMode audioMode = XAudioMode::None;
  std::string audioName;
  bool audioLoop = false;
  int32_t audioCountPreset = 0;

  // The voices in creation order (an empty list is made on first read).
  std::vector<engine::Ref<engine::AudioSource>>& AudioSourceList();

  virtual void Dispose();
  virtual void DestroyAudio();
  virtual void ClearAudio(bool bForceClear);
  virtual void AudioClean(int number);
  virtual bool CreateAudio(XAudioMode mode, const std::optional<std::string>& name, int presetCount, bool bLoop);
  // Engine channels play clips, not addresses: false.
  virtual bool AudioPlay(const std::string& audioUrl, bool bSole);
  virtual bool AudioIsPlaying();
  virtual void AudioMute(bool b);
  virtual void AudioVolume(float vol);
  virtual void AudioPause(bool bPause);
  virtual void AudioStop();

  // Plays the clip on the first idle voice (with bSole every voice loses its clip first); false
  // when no voice is idle.
  bool AudioPlay(const std::shared_ptr<engine::AudioClip>& clip, bool bSole);
  engine::AudioSource* FindIdleAudioSource();
  // Adds or removes voices at the end so the pool has audioCountPreset of them.
  void ReBuildAudioGroup(engine::GameObject* parent);
  // One line per voice: "[n] clip volume=v mute=m isPlaying=p".
  std::string PrintAudioSources();

 protected:
  std::optional<std::vector<engine::Ref<engine::AudioSource>>> mAudioSourceList;
};

class XAudioUnit : public XAudioBase {
 public:
  engine::Ref<engine::GameObject> mParentObj;
  engine::Ref<engine::GameObject> mAudioRootObj;

  using XAudioBase::CreateAudio;
  // The channel's object (named after the channel, reused when the parent has one) and its
  // voices below it.
  bool CreateAudio(const std::optional<std::string>& name, int presetCount, bool bLoop, engine::GameObject* parentObj);
  // Forgets its objects and drops its voices; the channel's own object stays in the scene.
  void Dispose() override;
  engine::GameObject* GetAudioRoot() const { return mAudioRootObj.Get(); }
};
