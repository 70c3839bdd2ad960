#pragma once
// XTweenUtil: the scripts' toolbox for number animations on the tweening library. It turns
// script data into keyframed curves and back (five floats a key: time, value, in tangent, out
// tangent, in weight), builds float tweens that call a script function with every value, and
// constructs Bezier curves for the scripts. Main thread only; the callbacks run in the tween
// registry's per-frame step.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/script/ScriptState.h"
#include "engine/AnimationCurve.h"
#include "engine/Ease.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"
#include "engine/Vector.h"
#include "ui/XBezier.h"

class XTweenUtil {
 public:
  // Ease data: none, an ease value, a curve, or a script table describing a curve.
  using EaseData =
      std::variant<std::monostate, engine::Ease, std::shared_ptr<engine::AnimationCurve>, script::LuaTablePtr>;
  // What ReadLuaTab answers: the text "ERROR" for an unsupported value type, or the array.
  using LuaTabArray = std::variant<std::string, std::vector<std::string>, std::vector<float>, std::vector<bool>,
                                   std::vector<std::vector<float>>>;
  static constexpr int kFloatsPerKey = 5;

  static std::shared_ptr<XBezier> NewBezier0(engine::Vector3 start, engine::Vector3 end, float len);
  static std::shared_ptr<XBezier> NewBezier1(engine::Vector3 start, engine::Vector3 end, engine::Vector3 point1,
                                             float len);
  static std::shared_ptr<XBezier> NewBezier2(engine::Vector3 start, engine::Vector3 end, engine::Vector3 point1,
                                             engine::Vector3 point2, float len);

  static std::vector<float> CurveToArray(const engine::AnimationCurve& curve);
  // None or fewer than five floats: the default curve. A key's out weight is not in the
  // layout and reads as the default weight.
  static std::shared_ptr<engine::AnimationCurve> ArrayToCurve(const std::vector<float>* arr);
  static std::shared_ptr<engine::AnimationCurve> DefaultCurve();

  // The tweens below are appended to sequence when one is given.
  // From 0 to seconds over seconds; a failing callback is not caught here.
  static void Nest(engine::Sequence* sequence, float seconds, script::LuaFunctionPtr callback,
                   const EaseData& curveData);
  // From `from` (read anew whenever the tween starts) to `to`.
  static void To(engine::Sequence* sequence, float from, float to, float duration, script::LuaFunctionPtr func,
                 const EaseData& curveData);
  static std::shared_ptr<engine::Tween> NumberTo(float from, float to, float duration, script::LuaFunctionPtr func);
  // Calls func with the curve's value along its keys' time span, linearly.
  static void Curve(engine::Sequence* sequence, const EaseData& curveData, script::LuaFunctionPtr func);
  // The last key's time of the curve the data describes.
  static float CurveTime(const EaseData& data);

  // The table's array part as one array of the first value's type; a value of another type
  // (or a nested table that is no number list) throws script::TypeError.
  static LuaTabArray ReadLuaTab(const script::LuaTablePtr& table);

  static std::shared_ptr<engine::AnimationCurve> ToCurve(const EaseData& data);
  static void SetEase(engine::Tween& tween, const EaseData& data);
  static std::shared_ptr<engine::Tween> Curve2Tween(std::shared_ptr<engine::AnimationCurve> curve,
                                                    script::LuaFunctionPtr func);
};
