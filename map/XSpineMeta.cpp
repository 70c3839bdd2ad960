/*
 * Gives one set of playback controls over two kinds of Spine component, a SkeletonAnimation and a
 * SkeletonGraphic. InitSpineMeta looks both up on the object, and the other methods act on
 * whichever reference is live, so a missing one is skipped. Gray, freeze and unscaled time apply
 * to the graphic only.
 */
#include "map/XSpineMeta.h"

#include "render/XMaterialUtility.h"
#include "res/XResBranch.h"

void XSpineMeta::Awake() { XResBranchSpine::FixResBranchPath_SpineOnAwake(transform()); }

std::shared_ptr<engine::Component> XSpineMeta::Clone() const {
  auto c = std::make_shared<XSpineMeta>();
  c->skinAnimation = skinAnimation;
  c->skinGraphic = skinGraphic;
  c->set_enabled(enabled());
  return c;
}

void XSpineMeta::InitSpineMeta() {
  skinAnimation = GetComponent<engine::SkeletonAnimation>();
  skinGraphic = GetComponent<engine::SkeletonGraphic>();
}

void XSpineMeta::PlaySpineAnim(const std::optional<std::string>& animName, bool bLoop) {
  // A missing name is treated like an empty one.
  const std::string name = animName.value_or(std::string());
  if (engine::SkeletonAnimation* a = skinAnimation.Get()) {
    // The loop flag is set first because assigning the name starts the animation with it.
    a->loop = bLoop;
    a->set_AnimationName(name);
  }
  if (engine::SkeletonGraphic* g = skinGraphic.Get()) {
    g->startingLoop = bLoop;
    g->startingAnimation = name;
    // An empty name stops track 0 and returns to the setup pose. A name the skeleton data lacks
    // leaves the current track playing.
    if (name.empty()) {
      g->AnimationState().ClearTrack(0);
      g->skeleton().SetToSetupPose();
    } else if (const engine::SkeletonData::Animation* found =
                   g->skeletonData ? g->skeletonData->FindAnimation(name) : nullptr) {
      g->AnimationState().SetAnimation(0, *found, bLoop);
    }
  }
}

void XSpineMeta::SetSpineGray(bool b) {
  // Turning gray off puts back the graphic's own default material.
  if (engine::SkeletonGraphic* g = skinGraphic.Get())
    g->set_material(b ? XMaterialUtility::SkinGrayGraphicMat() : g->defaultMaterial);
}

void XSpineMeta::SetSpineFreeze(bool b) {
  if (engine::SkeletonGraphic* g = skinGraphic.Get()) g->set_freeze(b);
}

void XSpineMeta::SetSpineTimeScale(float speed) {
  if (engine::SkeletonAnimation* a = skinAnimation.Get()) a->timeScale = speed;
  if (engine::SkeletonGraphic* g = skinGraphic.Get()) g->timeScale = speed;
}

void XSpineMeta::SetSpineIgnoreTimeScale(bool b) {
  if (engine::SkeletonGraphic* g = skinGraphic.Get()) g->unscaledTime = b;
}
