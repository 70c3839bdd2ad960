/*
 * Moves playing positions forward without producing sound. Play enters a source in a shared list,
 * and StepAll drops the stopped sources from it and advances the rest. The list, the listener's
 * volume and pause, and the configuration live in one static state, which ResetAudio replaces as a
 * whole.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Mathf.h"

namespace engine {
namespace {

struct AudioState {
  std::vector<Ref<AudioSource>> playing;
  float listenerVolume = 1.0f;
  bool listenerPause = false;
  AudioConfiguration configuration;
};

AudioState& S() {
  static AudioState s;
  return s;
}

void Track(AudioSource* source) {
  auto& list = S().playing;
  // Takes out an earlier entry of the same source, so that playing it twice does not advance it
  // twice per frame.
  std::erase_if(list, [source](const Ref<AudioSource>& r) { return !r || r.Get() == source; });
  list.emplace_back(source);
}

}  // namespace

AudioSource::~AudioSource() = default;

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
  if (clip == mClip) return;
  // Stops before the swap, so the old clip's position is not carried into the new one.
  Stop();
  mClip = std::move(clip);
}

void AudioSource::set_clip(AudioClip* clip) {
  std::shared_ptr<AudioClip> shared;
  // Regains shared ownership from the raw pointer; a clip that no shared_ptr owns comes out null
  // and leaves the source without a clip.
  if (clip) shared = std::static_pointer_cast<AudioClip>(clip->weak_from_this().lock());
  set_clip(std::move(shared));
}

void AudioSource::set_volume(float volume) { mVolume = Mathf::Clamp01(volume); }

void AudioSource::Play() {
  if (!mClip || !isActiveAndEnabled()) return;
  mPlaying = true;
  mPaused = false;
  mTime = 0;
  Track(this);
}

// Leaves the source in the list for the next StepAll to drop, so StepAll can call this while
// walking the list.
void AudioSource::Stop() {
  mPlaying = false;
  mPaused = false;
  mTime = 0;
}

void AudioSource::Pause() {
  if (mPlaying) mPaused = true;
}

void AudioSource::UnPause() { mPaused = false; }

void AudioSource::EngineRunningChanged(bool running) {
  if (running) {
    if (mPlayOnAwake && mClip) Play();
  } else {
    Stop();
  }
}

void AudioSource::StepAll(double dt) {
  auto& list = S().playing;
  std::erase_if(list, [](const Ref<AudioSource>& r) { return !r || !r->mPlaying; });
  if (S().listenerPause) return;
  for (const auto& ref : list) {
    AudioSource* s = ref.Get();
    if (!s || s->mPaused || !s->mClip) continue;
    double length = s->mClip->length();
    // A negative pitch counts as 0: the position stands still and never runs backwards.
    s->mTime += dt * std::max(0.0f, s->mPitch);
    if (s->mTime >= length) {
      if (s->mLoop && length > 0) {
        // Keeps the overshoot: 2.5 s into a 2 s clip goes on at 0.5 s. A clip of length 0 stops
        // even when looping.
        s->mTime = std::fmod(s->mTime, length);
      } else {
        s->Stop();
      }
    }
  }
}

void AudioSource::ResetAudio() { S() = AudioState{}; }

float AudioListener::volume() { return S().listenerVolume; }
void AudioListener::set_volume(float volume) { S().listenerVolume = Mathf::Clamp01(volume); }
bool AudioListener::pause() { return S().listenerPause; }
void AudioListener::set_pause(bool pause) { S().listenerPause = pause; }

AudioConfiguration AudioSettings::GetConfiguration() { return S().configuration; }

bool AudioSettings::Reset(const AudioConfiguration& c) {
  if (c.dspBufferSize <= 0 || c.sampleRate <= 0 || c.numRealVoices <= 0 || c.numVirtualVoices <= 0)
    return false;
  S().configuration = c;
  return true;
}

}  // namespace engine
