/*
 * Maps names to sound channels in one static list that InitStart makes and OnDestroy disposes of
 * and drops. AddAudio builds a channel, either as scene objects or through the installed creator,
 * and stores it only after its creation succeeded. The lookups go through FindXAudioShared, which
 * answers null for an empty name or while there is no list, so calls made too early or too late
 * fail quietly.
 */
#include "core/XAudioManager.h"

#include "core/XManagerName.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"

namespace {
// A function-local static is made on first use, so the creator can be installed at any point of
// start-up.
XAudioManager::WxMiniAudioCreator& WxMiniCreator() {
  static XAudioManager::WxMiniAudioCreator creator;
  return creator;
}
bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }
}  // namespace

void XAudioManager::SetWxMiniAudioCreator(WxMiniAudioCreator creator) { WxMiniCreator() = std::move(creator); }

void XAudioManager::Awake() {
  mManagerName = XManagerName::Audio;
  XUManager::Awake();
  gInstance = this;
}

bool XAudioManager::InitStart() {
  XUManager::InitStart();
  engine::Transform* child = transform()->Find("XAudio");
  objXAudio = child ? engine::Ref<engine::GameObject>(child->gameObject()) : nullptr;
  audioList = std::make_unique<AudioList>();
  return true;
}

// Channels are disposed of while the list still holds them; clearing the list alone would not run
// their Dispose.
void XAudioManager::OnDestroy() {
  OnDestroyBefore();
  if (audioList) {
    for (const auto& channel : audioList->GetValueList())
      if (channel) channel->Dispose();
    audioList->Clear();
    audioList.reset();
  }
  objXAudio = nullptr;
  // Another manager that has since become the instance stays registered.
  if (gInstance == this) gInstance = nullptr;
  XUManager::OnDestroy();
}

bool XAudioManager::AddAudio(const std::optional<std::string>& name, int presetCount, bool bLoop,
                             const std::optional<std::string>& parentName, XAudioMode audioMode) {
  // A name already in use is refused and the existing channel stays untouched.
  if (Empty(name) || !audioList || audioList->ContainsKey(*name)) return false;
  if (audioMode == XAudioMode::None) audioMode = XAudioMode::MotorAudio;
  std::shared_ptr<XAudioBase> channel;
  if (audioMode == XAudioMode::WxMiniAudio) {
    auto& creator = WxMiniCreator();
    if (!creator) return false;
    auto [made, created] = creator(*name, presetCount, bLoop);
    if (!made) return false;
    // The creator can hand back a channel whose own creation failed; it is disposed of here and
    // never reaches the list.
    if (!created) {
      made->Dispose();
      return false;
    }
    channel = std::move(made);
  } else if (audioMode == XAudioMode::MotorAudio) {
    engine::GameObject* parent = objXAudio.Get();
    if (!Empty(parentName)) {
      // A parent name must belong to an engine channel. An unknown name or a mini-game channel
      // gives null and the call fails, rather than falling back to objXAudio. With parent
      // "XMusic", name "Bgm" and two voices, the object "Bgm" goes below the "XMusic" object and
      // holds "Bgm-1" and "Bgm-2".
      auto* unit = dynamic_cast<XAudioUnit*>(FindXAudio(parentName));
      parent = unit ? unit->GetAudioRoot() : nullptr;
    }
    if (!parent) return false;
    auto unit = std::make_shared<XAudioUnit>();
    if (!unit->CreateAudio(name, presetCount, bLoop, parent)) {
      unit->Dispose();
      return false;
    }
    channel = std::move(unit);
  } else {
    // Reached by numbers outside the enum, such as 7, which the int overload casts unchecked.
    return false;
  }
  return audioList->Add(*name, std::move(channel));
}

std::shared_ptr<XAudioBase> XAudioManager::FindXAudioShared(const std::optional<std::string>& name) {
  if (Empty(name) || !audioList) return nullptr;
  return audioList->GetValueByKey(*name);
}

// The raw pointer does not keep the channel alive. Code that holds on to a channel across a
// RemoveAudio needs the shared form.
XAudioBase* XAudioManager::FindXAudio(const std::optional<std::string>& name) { return FindXAudioShared(name).get(); }

bool XAudioManager::RemoveAudio(const std::optional<std::string>& name) {
  std::shared_ptr<XAudioBase> channel = FindXAudioShared(name);
  if (!channel) return false;
  // The local shared pointer keeps the channel alive through both steps. Reading *name is valid
  // because an empty name has already given a null channel.
  channel->Dispose();
  audioList->Remove(*name);
  return true;
}

void XAudioManager::ClearAudioClip(const std::optional<std::string>& name, int number) {
  if (XAudioBase* channel = FindXAudio(name)) channel->AudioClean(number);
}

void XAudioManager::ClearAllAudioClip(bool bForceClear) {
  if (!audioList) return;
  // A copy: a channel's clearing may not touch the list.
  const std::vector<std::shared_ptr<XAudioBase>> channels = audioList->GetValueList();
  for (const auto& channel : channels)
    if (channel) channel->ClearAudio(bForceClear);
}

std::string XAudioManager::AudioSettingsText() {
  std::string text;
  engine::GameObject* holder = objXAudio.Get();
  // The listener part is left out when the "XAudio" child is gone or carries no listener.
  if (holder && holder->GetComponent<engine::AudioListener>()) {
    text += "listener | volume=";
    std::string v = std::to_string(engine::AudioListener::volume());
    while (!v.empty() && v.back() == '0') v.pop_back();
    if (!v.empty() && v.back() == '.') v.pop_back();
    text += v + " | pause=" + (engine::AudioListener::pause() ? "True" : "False");
  }
  if (XAudioBase* music = FindXAudio(std::string("XMusic"))) text += "music | " + music->PrintAudioSources();
  if (XAudioBase* sound = FindXAudio(std::string("XSound"))) text += "sound | " + sound->PrintAudioSources();
  return text;
}

void XAudioManager::PrintAudioSettings() { XLog::LogWarning(AudioSettingsText()); }
