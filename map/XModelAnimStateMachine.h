#pragma once
// The state behaviour on the states of characters' animation state machines: on entering a
// state, a pending "AnimStateWaitInit" is cleared and nothing else happens; otherwise, while
// "AnimStateAutoSwitch" is set, "AnimStateSwitch" is copied into "AnimState".

#include "engine/AnimatorStates.h"

class XModelAnimStateMachine : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                    int layerIndex) override;
};
