/*
 * Keeps a channel's voices in one list, made on first use, which the playing, muting, pausing and
 * printing calls walk in order. CreateAudio in the base stores the settings and drops the old
 * voices; new ones appear when ReBuildAudioGroup brings the list to the wanted size, which
 * XAudioUnit asks for once it has found or made its scene object. Code that walks the list checks
 * Get() for null before it uses a voice. Dispose takes the clips away first and then destroys the
 * voice objects.
 */
#include "core/XAudioBase.h"

#include <algorithm>

#include "engine/Transform.h"
#include "foundation/XUtility.h"

namespace {

// The channel's voice objects: parent name + "-" + 1-based number.
std::string VoiceName(const engine::GameObject& parent, size_t number) {
  return parent.name() + "-" + std::to_string(number);
}

std::string Number(float v) {
  std::string s = std::to_string(v);
  // Shortest decimal form: "1", "0.5".
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the zero stripping, so 10 goes from "10.000000" to "10." and then to "10", not
  // to "1".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

const char* Bool(bool b) { return b ? "True" : "False"; }

}  // namespace

// Callers can loop over the result without a check, as an absent list becomes an empty one.
// DestroyAudio tests the optional itself, so it does not make a list just to drop it.
std::vector<engine::Ref<engine::AudioSource>>& XAudioBase::AudioSourceList() {
  if (!mAudioSourceList) mAudioSourceList.emplace();
  return *mAudioSourceList;
}

void XAudioBase::Dispose() {
  ClearAudio(true);
  DestroyAudio();
}

// Destroys the whole object of a voice, not just its audio source, and returns to the state before
// the first read. A second call finds no list and does nothing.
void XAudioBase::DestroyAudio() {
  if (!mAudioSourceList) return;
  for (auto& voice : *mAudioSourceList) {
    if (auto* source = voice.Get()) XUtility::Destroy(source->gameObject());
  }
  mAudioSourceList->clear();
  mAudioSourceList.reset();
}

// The voices stay in the pool and lose only their clip. Without bForceClear a voice that reports
// playing keeps its clip.
void XAudioBase::ClearAudio(bool bForceClear) {
  for (auto& voice : AudioSourceList()) {
    auto* source = voice.Get();
    if (source && (bForceClear || !source->isPlaying())) source->set_clip(std::shared_ptr<engine::AudioClip>());
  }
}

// The number counts from 0 while voice objects are named from 1, so 0 addresses "XSound-1" below
// an object "XSound". A number outside the list, negative ones included, is ignored.
void XAudioBase::AudioClean(int number) {
  auto& list = AudioSourceList();
  if (number < 0 || number >= static_cast<int>(list.size())) return;
  if (auto* source = list[number].Get()) {
    if (source->isPlaying()) source->Stop();
    source->set_clip(std::shared_ptr<engine::AudioClip>());
  }
}

// The name is checked before anything is written, so a refused call leaves settings and voices as
// they were. Old voices must go because they carry the previous loop flag, which is set only when
// a voice is made.
bool XAudioBase::CreateAudio(XAudioMode mode, const std::optional<std::string>& name, int presetCount, bool bLoop) {
  if (!name || name->empty()) return false;
  audioMode = mode;
  audioName = *name;
  audioCountPreset = presetCount;
  audioLoop = bLoop;
  DestroyAudio();
  return true;
}

bool XAudioBase::AudioPlay(const std::string& audioUrl, bool bSole) {
  (void)audioUrl;
  (void)bSole;
  return false;
}

bool XAudioBase::AudioIsPlaying() {
  for (auto& voice : AudioSourceList())
    if (auto* source = voice.Get(); source && source->isPlaying()) return true;
  return false;
}

void XAudioBase::AudioMute(bool b) {
  for (auto& voice : AudioSourceList())
    if (auto* source = voice.Get()) source->set_mute(b);
}

void XAudioBase::AudioVolume(float vol) {
  for (auto& voice : AudioSourceList())
    if (auto* source = voice.Get()) source->set_volume(vol);
}

void XAudioBase::AudioPause(bool bPause) {
  for (auto& voice : AudioSourceList()) {
    auto* source = voice.Get();
    if (!source) continue;
    // A paused voice no longer reports playing, so resuming looks for the paused ones.
    if (bPause && source->isPlaying()) source->Pause();
    if (!bPause && source->isPaused()) source->UnPause();
  }
}

void XAudioBase::AudioStop() {
  for (auto& voice : AudioSourceList()) {
    auto* source = voice.Get();
    // Paused voices stop too: they hold a started clip.
    if (source && (source->isPlaying() || source->isPaused())) source->Stop();
  }
}

// Without an idle voice the clip is not queued; the caller just gets false.
bool XAudioBase::AudioPlay(const std::shared_ptr<engine::AudioClip>& clip, bool bSole) {
  if (bSole) ClearAudio(true);
  engine::AudioSource* source = FindIdleAudioSource();
  if (!source) return false;
  source->set_clip(std::shared_ptr<engine::AudioClip>());
  source->set_clip(clip);
  source->Play();
  return true;
}

engine::AudioSource* XAudioBase::FindIdleAudioSource() {
  for (auto& voice : AudioSourceList())
    if (auto* source = voice.Get(); source && !source->isPlaying()) return source;
  return nullptr;
}

void XAudioBase::ReBuildAudioGroup(engine::GameObject* parent) {
  if (!parent) return;
  auto& list = AudioSourceList();
  // A channel never has more voices than the engine has virtual voices: the count comes from
  // scripts and must not make objects without bound.
  const int limit = engine::AudioSettings::GetConfiguration().numVirtualVoices;
  // With a limit of 32, a preset of 40 gives 32 voices and a preset of -3 gives none.
  const size_t wanted = static_cast<size_t>(std::clamp(audioCountPreset, 0, limit));
  while (list.size() < wanted) {
    // The number comes from the current size, so growing from 2 to 4 voices adds "-3" and "-4".
    // Shrinking from the end keeps the numbers free of gaps.
    engine::GameObject* go = XUtility::NewGameObject(VoiceName(*parent, list.size() + 1), parent);
    auto* source = go->AddComponent<engine::AudioSource>();
    source->set_playOnAwake(false);
    source->set_loop(audioLoop);
    source->set_clip(std::shared_ptr<engine::AudioClip>());
    list.emplace_back(source);
  }
  while (list.size() > wanted) {
    if (auto* source = list.back().Get()) {
      source->set_clip(std::shared_ptr<engine::AudioClip>());
      XUtility::Destroy(source->gameObject());
    }
    // Popped even when the source is already gone, otherwise the loop would not end.
    list.pop_back();
  }
}

std::string XAudioBase::PrintAudioSources() {
  std::string text;
  int number = 0;
  for (auto& voice : AudioSourceList()) {
    ++number;
    text += "[" + std::to_string(number) + "]";
    auto* source = voice.Get();
    // A missing source prints as empty with volume=0 and both flags False.
    engine::AudioClip* clip = source ? source->clip() : nullptr;
    text += clip ? " " + clip->name() : std::string(" empty");
    text += " volume=" + Number(source ? source->volume() : 0) + " mute=" + Bool(source && source->mute()) +
            " isPlaying=" + Bool(source && source->isPlaying()) + "\n";
  }
  return text;
}

bool XAudioUnit::CreateAudio(const std::optional<std::string>& name, int presetCount, bool bLoop,
                             engine::GameObject* parentObj) {
  // The base call comes first, so with a null parent the settings are already stored and the old
  // voices gone when this returns false.
  if (!XAudioBase::CreateAudio(XAudioMode::MotorAudio, name, presetCount, bLoop)) return false;
  if (!parentObj) return false;
  mParentObj = engine::Ref<engine::GameObject>(parentObj);
  engine::GameObject* root = nullptr;
  engine::Transform* parentTrans = parentObj->transform();
  for (int i = 0; i < parentTrans->childCount(); ++i) {
    engine::GameObject* child = parentTrans->GetChild(i)->gameObject();
    // A child marked for destruction is passed over, since voices built below it would go with it.
    if (child->name() == audioName && !child->IsDestroying()) {
      root = child;
      break;
    }
  }
  if (!root) root = XUtility::NewGameObject(audioName, parentObj);
  mAudioRootObj = engine::Ref<engine::GameObject>(root);
  ReBuildAudioGroup(root);
  return true;
}

// A later CreateAudio with the same name and parent finds the object left standing and builds
// fresh voices below it.
void XAudioUnit::Dispose() {
  mAudioRootObj = nullptr;
  mParentObj = nullptr;
  ClearAudio(true);
  DestroyAudio();
}
