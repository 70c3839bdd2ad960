#pragma once
// The legacy clip animation: a list of clips, each with its playback state, playing one clip at a
// time on the object it sits on.
//
// In the frame's animation phase (after the animators; World.h) a running animation that plays
// advances its state's time by the scaled frame delta times the state's speed, poses the bones
// below its object as the clip stands at that time (AnimationClip::SampleAnimation), then fires
// the clip's events whose time it passed, in time order: each calls the receiver of the event's
// function name on every behaviour of the animation's object that registered one
// (MonoBehaviour::SetAnimationEventReceiver), in component order, with the event's integer. The
// first step after Play also fires the events at the time it starts from. A Loop clip starts
// over at its end (events of passes a long step skips wholly are not repeated); any other stops
// there, posed at its end, and rewinds. Speed 0 holds the pose; a negative speed plays back to
// the start and fires nothing. A receiver that plays, stops or destroys the animation ends the
// step's remaining events.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Behaviour.h"

namespace engine {

// The playback of one clip by a legacy animation: its speed, its wrap mode (the clip's when it
// was added) and where it stands, in seconds (time) or in lengths of the clip (normalised time).
class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<AnimationClip> clip) : mClip(std::move(clip)), mWrapMode(mClip->wrapMode()) {}
  const std::string& name() const { return mClip->name(); }
  AnimationClip* clip() const { return mClip.get(); }
  const std::shared_ptr<AnimationClip>& sharedClip() const { return mClip; }
  float length() const { return mClip->length(); }
  float speed() const { return mSpeed; }
  void set_speed(float s) { mSpeed = s; }
  float time() const { return mTime; }
  void set_time(float t) { mTime = t; }
  float normalizedTime() const { return length() > 0 ? mTime / length() : 0.0f; }
  void set_normalizedTime(float t) { mTime = t * length(); }
  WrapMode wrapMode() const { return mWrapMode; }
  void set_wrapMode(WrapMode mode) { mWrapMode = mode; }

 private:
  friend class Animation;
  std::shared_ptr<AnimationClip> mClip;
  float mSpeed = 1;
  float mTime = 0;
  WrapMode mWrapMode;
};

class Animation : public Behaviour {
 public:
  // The default clip (it also gets a state).
  AnimationClip* clip() const { return mClip.get(); }
  void set_clip(std::shared_ptr<AnimationClip> clip);
  // Adds a clip with its state (none twice).
  void AddClip(std::shared_ptr<AnimationClip> clip);
  int GetClipCount() const { return static_cast<int>(mStates.size()); }
  // One state per clip, in the order the clips came (the order states are enumerated in).
  std::vector<AnimationState>& states() { return mStates; }
  const std::vector<AnimationState>& states() const { return mStates; }
  // The state of the clip of that name, or null.
  AnimationState* FindState(std::string_view name);

  bool isPlaying() const { return mPlaying >= 0; }
  bool IsPlaying(std::string_view name) const;
  // Plays the default clip; false without one.
  bool Play();
  // Plays the clip of that name from where its state stands (a stopped state stands at its
  // start) instead of any other (whose state keeps its time); false, changing nothing, when no
  // state has the name.
  bool Play(std::string_view name);
  // The clip playing, or the last one played (empty before any).
  const std::string& playingClip() const { return mPlayingName; }
  // Stops playing and rewinds every state; the pose stays as it is.
  void Stop();

  // One step of the playing state; the animation phase calls it with the frame's scaled delta.
  void Step(float deltaTime);
  // The animation phase: every running animation, in the order they started running.
  static void UpdateAll(float deltaTime);
  // No animations listed (a new World).
  static void ResetAll();

 protected:
  std::shared_ptr<Component> Clone() const override;
  void EngineRunningChanged(bool running) override;

 private:
  // Calls the receivers of e on this object; false when the step must end (the animation went,
  // or a receiver played or stopped it).
  bool Fire(const AnimationEvent& e, unsigned generation);

  std::shared_ptr<AnimationClip> mClip;
  std::vector<AnimationState> mStates;
  int mPlaying = -1;  // index of the playing state
  bool mFresh = false;  // no step since Play
  unsigned mGeneration = 0;  // counts Play and Stop
  std::string mPlayingName;
  bool mListed = false;  // on the animation phase's list
};

}  // namespace engine
