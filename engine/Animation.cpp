/*
 * Plays one clip at a time per component and calls script receivers for the clip events passed on
 * the way. Components enter a shared list when they start running, and UpdateAll steps that list
 * once per phase. A step advances the time, samples the clip, then fires the due events. Receivers
 * may call Play or Stop, so both raise a generation number that tells the interrupted step to
 * leave the new state alone.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Exceptions.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace engine {
namespace {

// The running animations in the order they started running; entries that stopped or went are
// swept at the start of the next phase.
std::vector<Ref<Animation>>& Running() {
  static std::vector<Ref<Animation>> list;
  return list;
}

}  // namespace

void Animation::set_clip(std::shared_ptr<AnimationClip> clip) {
  // A null clip clears the default one, while clips added earlier stay playable by name.
  mClip = clip;
  if (clip) AddClip(std::move(clip));
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip) {
  if (!clip) return;
  for (const AnimationState& s : mStates)
    if (s.clip() == clip.get()) return;
  mStates.emplace_back(std::move(clip));
}

AnimationState* Animation::FindState(std::string_view name) {
  for (AnimationState& s : mStates)
    if (s.name() == name) return &s;
  return nullptr;
}

bool Animation::IsPlaying(std::string_view name) const {
  return mPlaying >= 0 && mStates[static_cast<std::size_t>(mPlaying)].name() == name;
}

bool Animation::Play() { return mClip && Play(mClip->name()); }

bool Animation::Play(std::string_view name) {
  int index = -1;
  for (std::size_t i = 0; i < mStates.size(); ++i) {
    if (mStates[i].name() == name) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) return false;
  // Replaying the clip that is already playing continues from its current time without firing
  // start events again; after Stop, or once a clip has ended, mPlaying is -1, so the next Play
  // counts as fresh.
  if (mPlaying != index) mFresh = true;
  mPlaying = index;
  mPlayingName = mStates[static_cast<std::size_t>(index)].name();
  ++mGeneration;
  return true;
}

void Animation::Stop() {
  for (AnimationState& s : mStates) s.mTime = 0;
  mPlaying = -1;
  mFresh = false;
  ++mGeneration;
}

void Animation::Step(float deltaTime) {
  if (mPlaying < 0 || IsDestroyed()) return;
  // Receivers may destroy this animation or its object, or change its clips: hold what is used.
  const auto self = weak_from_this().lock();
  const std::size_t index = static_cast<std::size_t>(mPlaying);
  AnimationState& state = mStates[index];  // not used past the receivers (they may add clips)
  const std::shared_ptr<AnimationClip> clip = state.mClip;
  const float length = std::max(clip->length(), 0.0f);
  // A clip of zero length is not looped, which keeps zero out of the fmod divisions below; it ends
  // on its first forward step instead.
  const bool loop = state.mWrapMode == WrapMode::Loop && length > 0;
  const bool fresh = mFresh;
  mFresh = false;

  // The clip time passed this step: (from, to] and, after a wrap, [0, wrapped]; fresh includes
  // the start.
  const float from = std::clamp(state.mTime, 0.0f, length);
  float to = from + deltaTime * state.mSpeed;
  if (!std::isfinite(to)) to = from;
  struct Span {
    float from, to;
    bool withStart;
  };
  Span spans[2];
  int spanCount = 0;
  bool ended = false;
  // With length 1, a looping step from 0.9 to 1.2 yields the spans (0.9, 1] and [0, 0.2] and
  // leaves the time at 0.2. Without looping, the time stays at 1 and the clip ends after its
  // events.
  if (to >= length) {
    spans[spanCount++] = {from, length, fresh};
    if (loop) {
      to = std::fmod(to, length);
      spans[spanCount++] = {0, to, true};
    } else {
      to = length;
      ended = true;
    }
  } else if (to < 0) {
    // Playing backwards past the start wraps from the end: with length 1, -0.25 becomes 0.75. An
    // exact -1 gives 1, which the next line folds to 0. No span is recorded, so backward steps
    // fire no events.
    to = loop ? length - std::fmod(-to, length) : 0;
    if (to >= length) to = 0;
    ended = !loop;
  } else if (to > from || fresh) {
    spans[spanCount++] = {from, to, fresh};
  }
  state.mTime = to;
  clip->SampleAnimation(gameObject(), to);

  const unsigned generation = mGeneration;
  // Due events are copied before any receiver runs, so a receiver that changes the clip's events
  // cannot disturb the loop.
  std::vector<AnimationEvent> due;
  for (int i = 0; i < spanCount; ++i)
    for (const AnimationEvent& e : clip->events())
      if ((e.time > spans[i].from || (spans[i].withStart && e.time == spans[i].from)) && e.time <= spans[i].to)
        due.push_back(e);
  // A false result means the playback was stopped, restarted or destroyed, so the remaining events
  // and the rewind below are skipped.
  for (const AnimationEvent& e : due)
    if (!Fire(e, generation)) return;
  if (ended) {
    mStates[index].mTime = 0;
    mPlaying = -1;
  }
}

bool Animation::Fire(const AnimationEvent& e, unsigned generation) {
  GameObject* go = gameObject();
  if (!go) return false;
  // Receivers are gathered first as references that do not keep them alive, because a call may add
  // or destroy components. Each is locked and looked up again just before its turn.
  std::vector<Ref<MonoBehaviour>> receivers;
  for (MonoBehaviour* b : go->GetComponents<MonoBehaviour>())
    if (b->FindAnimationEventReceiver(e.functionName)) receivers.emplace_back(b);
  for (const Ref<MonoBehaviour>& r : receivers) {
    const std::shared_ptr<MonoBehaviour> b = r.Lock();
    if (!b) continue;
    const std::function<void(int)>* found = b->FindAnimationEventReceiver(e.functionName);
    if (!found) continue;
    const std::function<void(int)> call = *found;  // the receiver may replace itself
    ENGINE_CONTAIN(call(e.intParameter));
    if (IsDestroyed() || generation != mGeneration) return false;
  }
  return true;
}

void Animation::EngineRunningChanged(bool running) {
  // Stopping leaves the entry in place until the next sweep. The flag keeps a component switched
  // off and on again before then from being listed, and so stepped, twice.
  if (running && !mListed) {
    mListed = true;
    Running().emplace_back(this);
  }
}

void Animation::UpdateAll(float deltaTime) {
  auto& list = Running();
  std::erase_if(list, [](const Ref<Animation>& r) {
    Animation* a = r.Get();
    if (a && a->isActiveAndEnabled()) return false;
    if (a) a->mListed = false;
    return true;
  });
  // Animations that start running during the phase join at the next one.
  const std::size_t n = list.size();
  // Goes by index because a receiver may start another animation, and the append can reallocate
  // the list.
  for (std::size_t i = 0; i < n; ++i) {
    std::shared_ptr<Animation> a = list[i].Lock();
    if (a && a->isActiveAndEnabled()) a->Step(deltaTime);
  }
}

void Animation::ResetAll() {
  for (const Ref<Animation>& r : Running())
    if (Animation* a = r.Get()) a->mListed = false;
  Running().clear();
}

std::shared_ptr<Component> Animation::Clone() const {
  auto c = std::make_shared<Animation>();
  c->mClip = mClip;
  // The copy gets its own clip times, so both play on independently from the same position.
  // mListed is left out because the copy is not in the running list yet.
  c->mStates = mStates;
  c->mPlaying = mPlaying;
  c->mFresh = mFresh;
  c->mPlayingName = mPlayingName;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine
