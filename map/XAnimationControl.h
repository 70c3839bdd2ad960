#pragma once
// Steering of the legacy clip animations that are not baked.
//
// XAnimationControl plays, pauses and picks clips on every legacy animation on its object and
// its active children (cached at start and on every enable, so objects added below it while it
// was disabled are included after the next enable), and puts its object tree on its object's
// engine layer and its models on one sorting band. XAnimationSpeed holds a playback speed for
// the legacy animation on its own object: the states run at it while the component is enabled
// and at 1 otherwise. Absent components and empty lists make every operation a no-op. Main
// thread only.

#include <memory>
#include <vector>

#include "engine/Animation.h"
#include "engine/MonoBehaviour.h"
#include "foundation/XSortingLayer.h"

class XAnimationControl : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<engine::Animation>> animations;  // cached; not saved
  XSortingLayer modelSortingLayer = XSortingLayer::MapArmy;

  // Every state of every cached animation at speed 1 (Play) or 0 (Pause: they keep their time).
  void Play();
  void Pause();
  // Every object from this one down, inactive ones included, takes this object's layer; map
  // models among them take this band (applied at their start or next sorting update).
  void UpdateLayer();
  // Plays the clip of the index-th state (counted from 0, in enumeration order) on every cached
  // animation; index 0 draws a position uniformly for each animation until a draw is not 0, the
  // draw then standing for the animations after it. An animation with fewer states (or a
  // negative index) is skipped. Returns the longest length of the clips started, 0 for none.
  float PlayAnim(int index);
  // Stops every cached animation.
  void PauseAnim();

 protected:
  void OnEnable() override;
  void Start() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  void CacheAnimations();
};

class XAnimationSpeed : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Animation> animationCS;
  float animationSpeed = 1;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override { animationCS = map.Remap(animationCS); }

 private:
  void Apply(float speed);
  float mLastSpeed = 1;  // the speed last applied by the per-frame check
};
