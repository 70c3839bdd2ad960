#pragma once
// XUICoroutine: a stepped animation for a script table, like a wheel that speeds up, runs and
// slows to a stop. For each value of a script-supplied list it calls a script function once per
// step: first with shrinking pauses, then steady ones, and on the last circle with growing
// pauses. The routine is a per-frame task of the component; the time fields it changes stay
// changed. Main thread only.

#include <string>
#include <unordered_map>

#include "core/script/ScriptDelegate.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"

class XUICoroutine : public engine::MonoBehaviour {
 public:
  struct OnStepCountReturnTag;
  using OnStepCountReturn =
      script::Delegate<void(engine::RectTransform* rectTrans, int dataPos), OnStepCountReturnTag>;

  script::LuaTablePtr btLuaTable;
  std::unordered_map<std::string, script::LuaFunctionPtr> btLuaFuns;
  float time_add = 0, time_remain = 0, time_subtract = 0, time_wait = 0;
  int step_add = 0, step_subtract = 0;
  float Delta_add = 0, Delta_subtract = 0;
  // For the scripts; the component never calls it.
  script::Callback<OnStepCountReturn> onStepCountReturn;

  void InitBtLuaClass(script::LuaTablePtr table);
  void SetTimeParam(float param1, float param2, float param3, float param4);
  void SetStepParam(int param1, int param2);
  void SetDeltaParam(float param1, float param2);
  // Starts a routine beside any already running. Without the list (no table, no list function,
  // or an answer that is no table) it warns and runs as for an empty list.
  void StartCo(const std::string& luaFuncName, const std::string& luaFuncReturnName,
               const std::string& luaStepEndFuncName, const std::string& luaEndFuncName,
               const std::string& luaGetListFunName);
  // Stops every routine of the component; their lists are let go.
  void StopCoroutine();
  int LuaGetStepCountByArgs(const std::string& funName, int funArg);
  script::LuaTablePtr LuaGetStepList(const std::string& funName);
  void CallLuaStepFun(const std::string& funName, int funArg);

 protected:
  void OnDestroy() override;

 private:
  // The table's function of that name, looked up once; a missing one warns and answers null.
  const script::LuaFunction* FindFun(const std::string& funName);
  engine::Task Routine(std::string luaFuncName, std::string luaFuncReturnName, std::string luaStepEndFuncName,
                       std::string luaEndFuncName, script::LuaTablePtr list);
};
