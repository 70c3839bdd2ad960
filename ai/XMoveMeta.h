#pragma once
// A linear mover: moves its object in a straight line to a target at a constant speed and tells
// the scripts once when it arrives. Writing the target starts a move; writing the speed changes
// the pace of the move under way, the rest of it running from where the object stands.

#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMoveMeta : public engine::MonoBehaviour {
 public:
  script::LuaFunctionPtr onMoveEnd;  // called when a move ends, then released
  float moveLeftTime = 0.0f;         // duration of the current stretch from moveBeginPos
  float moveTotalLength = 0.0f;      // distance of the move when it started
  float moveTotalTime = 0.0f;        // that distance over the speed
  engine::Vector3 moveBeginPos{};
  float movePastTime = 0.0f;
  float moveFactor = 0.0f;  // movePastTime / moveLeftTime
  bool isMoving = false;
  bool isVisible = false;

  float GetMoveSpeed() const { return mMoveSpeed; }
  // The rest of the move (the whole distance's time less the time spent) runs from the current
  // position at the new speed.
  void SetMoveSpeed(float speed);
  engine::Vector3 GetMoveTarPos() const { return mMoveTarPos; }
  // Starts a move from the current position, replacing one under way.
  void SetMoveTarPos(engine::Vector3 target);

 protected:
  void Update() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  float mMoveSpeed = 1.0f;
  engine::Vector3 mMoveTarPos{};
};
