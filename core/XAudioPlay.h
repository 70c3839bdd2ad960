#pragma once
// XAudioPlay: plays its clip on a channel whenever its object is enabled; a channel that does not
// exist yet plays nothing and is not retried.

#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"

class XAudioPlay : public engine::MonoBehaviour {
 public:
  static inline const std::string audioDefaultTag = "XSound";
  std::string audioTag = audioDefaultTag;
  std::shared_ptr<engine::AudioClip> audioClip;

  void InitStart() {}
  void StopAudio() {}

 protected:
  void OnEnable() override;
};
