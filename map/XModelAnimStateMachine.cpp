/*
 * Chooses the animator's next state number at the moment a state is entered, with the wait flag
 * taking precedence over the switch flag.
 */
#include "map/XModelAnimStateMachine.h"

#include "engine/Animator.h"
#include "map/XModelConst.h"

void XModelAnimStateMachine::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                                          int layerIndex) {
  (void)stateInfo;
  (void)layerIndex;
  using A = XModelAnim;
  if (animator.GetBool(A::AnimStateWaitInitName)) {
    // One entry uses the flag up, so the next one can switch.
    animator.SetBool(A::AnimStateWaitInitName, false);
    return;
  }
  if (animator.GetBool(A::AnimStateAutoSwitchName))
    animator.SetInteger(A::AnimStateName, animator.GetInteger(A::AnimStateSwitchName));
}
