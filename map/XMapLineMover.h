#pragma once
// XMapLineMover: moves a march along a straight line in a given time and tells the scripts when
// it comes into or goes out of view, enters or leaves a slow stretch, is near its end and has
// ended. A line may cross one point (the march starting on the slow side or not) or two points
// bounding a slow stretch; the time is split between the stretches by fixed fractions and the
// mover switches stretches at the crossings while it is seen. An unseen march travels parked
// 5000 units up and never switches. Seconds the application spent paused, reported by the
// launcher on resume, count into the elapsed time of the current stretch.
//
// The view test runs in Update, the move in LateUpdate; main thread only. Any script call may
// destroy the mover: nothing of it is touched afterwards.

#include <cstdint>
#include <memory>

#include "core/script/ScriptState.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"
#include "map/XMapLineMoverParam.h"

class XWorldMap;

class XMapLineMover : public engine::MonoBehaviour {
 public:
  static constexpr int MapLineMoveStatus_End = 0;
  static constexpr int MapLineMoveStatus_NearEnd = 1;

  // The state the two frame steps read comes first, with the private part of it below, so that
  // a march's step touches few cache lines; the script functions and settings follow.
  bool isWorking = false;
  bool isMoving = false;
  bool isVisible = false;
  bool isSlowDown = false;
  float moveLeftTime = 0;
  float movePastTime = 0;
  float realMovePastTime = 0;
  float moveNearEndTime = 0;
  float moveNearEndDistance = 0;
  uint32_t behavMask = 0;
  engine::Ref<XWorldMap> mapWorld;
  // Made afresh each time the mover is enabled.
  std::shared_ptr<XMapLineMoverParam> param = std::make_shared<XMapLineMoverParam>();

 private:
  engine::Vector3 mStartPos;
  engine::Vector3 mToPos;
  float mMoveFactor = 0;
  float mFixTime = 0;
  bool mIsInit = false;
  engine::Transform* mTrans = nullptr;  // the object's transform, once looked up
  const XWorldMap* mMapRaw = nullptr;
  engine::Ref<XWorldMap> mMapSeen;

 public:
  script::LuaFunctionPtr onMapViewVisible;
  script::LuaFunctionPtr onMapLineMoveStatus;
  script::LuaFunctionPtr onMapLineMoveSpeedUp;
  bool isMoveBack = false;
  bool isUseCurPos = false;
  float moveTotalTime = 0;
  int32_t moveState = 0;
  uint8_t _button1 = 0;

  void ApplyMovePos(bool bToMoveBack, bool bUseCurPos, engine::Vector3 inStartPos, engine::Vector3 inToPos);
  void ApplySceneMoveLinePos(engine::Vector3 inBeginPos, engine::Vector3 inEndPos);
  void ApplyMoveCross(bool bStartFormLand, engine::Vector3 coress1, engine::Vector3 coress2);
  void SetSceneMoveLeftTime(float leftTime);
  void ApplySceneMove(bool bToMove, float leftTime, float totalTime, float nearEndTime, float nearEndDistance);
  void SceneMoveSpeedUp(bool slow);
  void SetMapCamFollow(bool bFollow);
  void DisableMapLineMover();
  void TestSceneMove() {}

  engine::Vector3 startPos() const { return mStartPos; }
  void set_startPos(engine::Vector3 v) { mStartPos = v; }
  engine::Vector3 toPos() const { return mToPos; }
  void set_toPos(engine::Vector3 v) { mToPos = v; }
  float moveFactor() const { return mMoveFactor; }
  float fixTime() const { return mFixTime; }
  bool isInit() const { return mIsInit; }
  // Whether the launcher's paused-time report reaches this mover.
  bool hearsPauses() const { return static_cast<bool>(mFocusLauncher); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // One new stretch of the switch table; `keepStart` keeps startPos.
  struct Stretch {
    bool keepStart;
    engine::Vector3 start;
    engine::Vector3 target;
    bool allCrossed;
    std::size_t time;  // index into the stretch durations
    bool slow;
  };

  // Calls a stored script function (none: nothing); false when the script destroyed the mover.
  template <class... T>
  bool Report(const script::LuaFunctionPtr& field, const T&... args);
  void OnGameFocus(float seconds) { mFixTime = seconds; }
  // mapWorld's map, or null: locking the handle every frame costs a thousand marches more than
  // their own step, so the pointer is kept while the handle names the same live map.
  const XWorldMap* Map();
  // The transform never changes while the mover lives: looked up once, it saves a hop per step.
  engine::Transform* Trans() {
    if (!mTrans) mTrans = transform();
    return mTrans;
  }
  void DropPauseSubscription();
  void NewTimeSplit();
  // Returns the position given to the transform.
  engine::Vector3 Place(engine::Transform* trans);
  // False when a script destroyed the mover.
  bool StretchSwitch(const engine::Vector3& p);
  bool ApplyStretch(const Stretch& s);
  bool NearEnd();
  void End();

  engine::Ref<engine::MonoBehaviour> mFocusLauncher;
};
