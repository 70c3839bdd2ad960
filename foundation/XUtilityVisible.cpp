// XUtility's parking: hiding an object by lifting it SetTransVisibleMaxY above the world and
// showing it by lowering it again, with the behaviour switches of its subtree.
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Skeleton.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XMapModelBase.h"
#include "foundation/XUtility.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// Asks for all bits of value, so a value of 0 counts as present in whatever mask.
bool HasBits(uint32_t mask, uint32_t value) { return (mask & value) == value; }

}  // namespace

bool XUtility::IsTransVisible(const Transform* trans, bool isWorldSpace) {
  if (!engine::IsAlive(trans)) return false;
  const float y = isWorldSpace ? trans->position().y : trans->localPosition().y;
  return y < SetTransVisibleMaxY;
}

// Moves the object first and then switches its behaviours. An object already at or above maxY
// isn't lifted again, but its behaviours are switched on every call. True means that the object is
// alive, not that it moved.
bool XUtility::SetTransVisible(Transform* trans, bool isVisible, bool isWorldSpace, uint32_t behavMask) {
  if (!engine::IsAlive(trans)) return false;
  const float maxY = SetTransVisibleMaxY;
  if (isWorldSpace) {
    const Vector3 pos = trans->position();
    if (isVisible) {
      // World space keeps the height, up to float rounding: y = 5 is parked at maxY + 5 and comes
      // back to 5.
      if (pos.y >= maxY) trans->set_position(pos - Vector3(0, maxY, 0));
    } else if (pos.y < maxY) {
      // A negative y stays below maxY even after the lift, -2 at maxY - 2, and so still counts as
      // visible.
      if (pos.y < 0)
        XLog::LogWarning("trans position.y can't be small then zero ", trans->gameObject()->name());
      trans->set_position(pos + Vector3(0, maxY, 0));
    }
  } else {
    const Vector3 pos = trans->localPosition();
    if (isVisible) {
      // Local space doesn't remember the place: showing resets x, y and z to zero, so a caller who
      // needs another position must set it afterwards.
      if (pos.y >= maxY) trans->set_localPosition(Vector3::zero());
    } else if (pos.y < maxY) {
      if (pos.y < 0)
        XLog::LogWarning("trans localPosition.y can't be small then zero ", trans->gameObject()->name());
      trans->set_localPosition({pos.x, maxY, pos.z});
    }
  }
  SetTransBehavVisible(trans, isVisible, behavMask);
  return true;
}

void XUtility::SetTransBehavVisible(Transform* trans, bool isVisible, uint32_t behavMask) {
  if (behavMask == 0 || !engine::IsAlive(trans)) return;
  GameObject* go = trans->gameObject();

  if (HasBits(behavMask, TransVisibleBehavParticle)) {
    for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true)) {
      if (isVisible) {
        ps->Play();
      } else {
        ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
      }
    }
    // SetTransVisible has already moved the object by now, and without the clearing the jump could
    // stay behind as a streak up to the parking height.
    if (!isVisible) {
      for (engine::TrailRenderer* trail : go->GetComponentsInChildren<engine::TrailRenderer>(true))
        trail->Clear();
    }
  }

  // One animation kind is handled per call: the baker bit wins over the animator bit, and that one
  // over the animation bit, even if the mask holds all three.
  if (HasBits(behavMask, TransVisibleBehavAnimBaker)) {
    for (XMapModelBase* model : go->GetComponentsInChildren<XMapModelBase>(true)) model->set_enabled(isVisible);
  } else if (HasBits(behavMask, TransVisibleBehavAnimator)) {
    for (engine::Animator* animator : go->GetComponentsInChildren<engine::Animator>(true)) {
      animator->set_enabled(isVisible);
      if (!isVisible) continue;
      const engine::RuntimeAnimatorController* controller = animator->runtimeAnimatorController();
      // Showing restarts the first clip from its beginning instead of resuming. Without a
      // controller, clips or a non-null first clip the animator is only enabled.
      if (controller && !controller->animationClips().empty() && controller->animationClips().front()) {
        animator->Play(controller->animationClips().front()->name(), 0, 0.0f);
      }
    }
  } else if (HasBits(behavMask, TransVisibleBehavAnimation)) {
    for (engine::Animation* anim : go->GetComponentsInChildren<engine::Animation>(true))
      anim->set_enabled(isVisible);
  }

  if (HasBits(behavMask, TransVisibleBehavMeshRender)) {
    for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
      r->set_enabled(isVisible);
  }

  if (HasBits(behavMask, TransVisibleBehavSpine)) {
    for (engine::SkeletonGraphic* g : go->GetComponentsInChildren<engine::SkeletonGraphic>(true))
      g->set_freeze(!isVisible);
    for (engine::SkeletonAnimation* a : go->GetComponentsInChildren<engine::SkeletonAnimation>(true))
      a->set_valid(isVisible);
  }

  // Comes last, so that when hiding, the components are switched before the object is deactivated.
  if (HasBits(behavMask, TransVisibleBehavUIWnd)) go->SetActive(isVisible);
}

// Works out the position that SetTransVisible would restore, without touching an object. It
// follows the same two rules, so a change to either function has to be made in both.
Vector3 XUtility::ConvertVisibleTransPos(Vector3 inPos, bool isWorldSpace) {
  if (inPos.y < SetTransVisibleMaxY) return inPos;
  return isWorldSpace ? inPos - Vector3(0, SetTransVisibleMaxY, 0) : Vector3::zero();
}
