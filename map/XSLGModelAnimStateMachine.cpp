/*
 * Copies AnimStateSwitch into AnimState on state entry while AnimStateAutoSwitch is set.
 */
#include "map/XSLGModelAnimStateMachine.h"

#include "engine/Animator.h"
#include "map/XSLGModelConst.h"

void XSLGModelAnimStateMachine::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                             int layerIndex) {
  (void)stateInfo;
  (void)layerIndex;
  using A = XSLGModelAnim;
  // A set wait flag uses up one entry: it is cleared and nothing switches until the next.
  if (animator.GetBool(A::AnimStateWaitInitName)) {
    animator.SetBool(A::AnimStateWaitInitName, false);
    return;
  }
  if (animator.GetBool(A::AnimStateAutoSwitchName))
    animator.SetInteger(A::AnimStateName, animator.GetInteger(A::AnimStateSwitchName));
}
