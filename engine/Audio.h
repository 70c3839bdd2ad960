#pragma once
// Audio without a sound device: clips know their length, sources play them on the frame's real
// time (time scale does not apply) and stop at the clip's end unless looping, and the listener
// holds the global volume and pause. Nothing is mixed.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

class AudioClip : public Object {
 public:
  AudioClip(std::string name, int samples, int channels, int frequency)
      : Object(std::move(name)), mSamples(samples), mChannels(channels), mFrequency(frequency) {}
  static std::shared_ptr<AudioClip> Create(std::string name, int samples, int channels, int frequency) {
    return std::make_shared<AudioClip>(std::move(name), samples, channels, frequency);
  }

  int samples() const { return mSamples; }
  int channels() const { return mChannels; }
  int frequency() const { return mFrequency; }
  // Seconds.
  float length() const { return mFrequency > 0 ? static_cast<float>(mSamples) / mFrequency : 0.0f; }

 private:
  int mSamples;
  int mChannels;
  int mFrequency;
};

class AudioSource : public Behaviour {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  AudioClip* clip() const { return mClip.get(); }
  // A different clip (or none) stops what was playing.
  void set_clip(std::shared_ptr<AudioClip> clip);
  void set_clip(AudioClip* clip);
  bool loop() const { return mLoop; }
  void set_loop(bool loop) { mLoop = loop; }
  bool mute() const { return mMute; }
  void set_mute(bool mute) { mMute = mute; }
  float volume() const { return mVolume; }
  void set_volume(float volume);
  float pitch() const { return mPitch; }
  void set_pitch(float pitch) { mPitch = pitch; }
  bool playOnAwake() const { return mPlayOnAwake; }
  void set_playOnAwake(bool b) { mPlayOnAwake = b; }
  // Playing position in seconds.
  float time() const { return static_cast<float>(mTime); }

  // Started, not ended and not paused by Pause (the listener's pause only holds the position).
  bool isPlaying() const { return mPlaying && !mPaused; }
  // Started, not ended, and held by Pause: UnPause goes on from here.
  bool isPaused() const { return mPlaying && mPaused; }
  // From the start; nothing without a clip or while the source is not running.
  void Play();
  void Stop();
  void Pause();
  void UnPause();

  // Advances every playing source (the World calls this once per frame).
  static void StepAll(double unscaledDeltaTime);
  // Back to no playing sources and the default listener and configuration (a new World).
  static void ResetAudio();

 protected:
  void EngineRunningChanged(bool running) override;

 private:
  std::shared_ptr<AudioClip> mClip;
  bool mLoop = false;
  bool mMute = false;
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  bool mPlayOnAwake = true;
  bool mPlaying = false;
  bool mPaused = false;
  double mTime = 0;
};

class AudioListener : public Behaviour {
 public:
  // The global volume (0..1) and pause of every source.
  static float volume();
  static void set_volume(float volume);
  static bool pause();
  static void set_pause(bool pause);
};

struct AudioConfiguration {
  int speakerMode = 2;  // stereo
  int dspBufferSize = 1024;
  int sampleRate = 48000;
  int numRealVoices = 32;
  int numVirtualVoices = 512;
};

class AudioSettings {
 public:
  static AudioConfiguration GetConfiguration();
  // Takes the configuration; false for non-positive sizes.
  static bool Reset(const AudioConfiguration& configuration);
};

}  // namespace engine
