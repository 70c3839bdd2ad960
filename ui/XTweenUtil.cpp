/*
 * Connects script tables and functions to engine tweens. Ease data passes through ToCurve, which
 * reads a script table with ReadLuaTab and builds keys from its floats, or falls back to a
 * straight default curve. The tween builders wrap the script function in a setter, apply the ease
 * and append the tween to the sequence if there is one. Curve works differently: its tween runs
 * over time, and the curve turns each time into the value the script receives.
 */
#include "ui/XTweenUtil.h"

#include <exception>

#include "core/script/ScriptError.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Tweeners.h"
#include "foundation/XLog.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// A setter that tells the scripts each value; the caught kinds log and go on.
std::function<void(float)> ScriptSetter(script::LuaFunctionPtr func, bool catchErrors) {
  if (!catchErrors) return [func](float v) { XLuaCallUtil::CallFunction(false, func, v); };
  return [func](float v) {
    try {
      XLuaCallUtil::CallFunction(false, func, v);
    } catch (const std::exception& e) {
      XLog::LogWarning("Tween call back error =", e.what());
    }
  };
}

void AppendTo(engine::Sequence* sequence, const std::shared_ptr<engine::Tween>& tween) {
  if (sequence) sequence->Append(tween);
}

// A guard that pops what it pushed on the table's state.
struct StackTop {
  lua_State* L;
  int top;
  explicit StackTop(lua_State* l) : L(l), top(lua_gettop(l)) {}
  // Also runs when a type error is thrown, so elements still pushed at that moment do not stay on
  // the script stack.
  ~StackTop() { lua_settop(L, top); }
};

[[noreturn]] void Mismatch(lua_State* L, const char* expected, int idx) {
  throw script::TypeError(std::string(expected) + " expected, got " + lua_typename(L, lua_type(L, idx)));
}

std::vector<float> ReadFloats(lua_State* L, int idx);

// The array part of the table at idx, by the first value's type.
XTweenUtil::LuaTabArray ReadArray(lua_State* L, int idx) {
  // idx must be an absolute index, because the pushes below would shift a relative one. An empty
  // table has no first value to give a type, so it reads as an empty text array.
  const int n = static_cast<int>(lua_objlen(L, idx));
  if (n == 0) return std::vector<std::string>{};
  lua_rawgeti(L, idx, 1);
  const int kind = lua_type(L, -1);
  lua_pop(L, 1);
  // Each element is pushed, checked, read at its absolute index and popped, so the stack does not
  // grow with the table's length.
  auto each = [&](int expected, const char* name, auto read) {
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, i);
      // Compares the exact type with no conversion: a text "5" in a number list throws instead of
      // being read as 5.
      if (lua_type(L, -1) != expected) Mismatch(L, name, -1);
      read(lua_gettop(L));
      lua_pop(L, 1);
    }
  };
  switch (kind) {
    case LUA_TNUMBER: {
      std::vector<float> out;
      out.reserve(static_cast<std::size_t>(n));
      each(LUA_TNUMBER, "number", [&](int at) { out.push_back(static_cast<float>(lua_tonumber(L, at))); });
      return out;
    }
    case LUA_TSTRING: {
      std::vector<std::string> out;
      each(LUA_TSTRING, "string", [&](int at) {
        std::size_t len = 0;
        // Taking the length with the pointer keeps texts that contain zero bytes whole.
        const char* s = lua_tolstring(L, at, &len);
        out.emplace_back(s, len);
      });
      return out;
    }
    case LUA_TBOOLEAN: {
      std::vector<bool> out;
      each(LUA_TBOOLEAN, "boolean", [&](int at) { out.push_back(lua_toboolean(L, at) != 0); });
      return out;
    }
    case LUA_TTABLE: {
      std::vector<std::vector<float>> out;
      // Reads one level down: {{1, 2}, {3}} gives two float lists, of two values and one. A third
      // level throws, since ReadFloats accepts nothing but numbers.
      each(LUA_TTABLE, "table", [&](int at) { out.push_back(ReadFloats(L, at)); });
      return out;
    }
    default:
      break;
  }
  // An unsupported first value is logged and answered as text, not thrown. ToCurve still rejects
  // it, because the answer is no float list.
  XLog::LogError("not support lua table type = ", lua_typename(L, kind));
  return std::string("ERROR");
}

std::vector<float> ReadFloats(lua_State* L, int idx) {
  // Each nested table needs stack slots of its own on top of those reserved by ReadLuaTab.
  lua_checkstack(L, 4);
  auto read = ReadArray(L, idx);
  if (auto* floats = std::get_if<std::vector<float>>(&read)) return std::move(*floats);
  // an empty nested table reads as an empty text array, which is no number list either
  throw script::TypeError("number list expected in a nested table");
}

}  // namespace

std::shared_ptr<XBezier> XTweenUtil::NewBezier0(engine::Vector3 start, engine::Vector3 end, float len) {
  return std::make_shared<XBezier>(start, end, len);
}
std::shared_ptr<XBezier> XTweenUtil::NewBezier1(engine::Vector3 start, engine::Vector3 end, engine::Vector3 point1,
                                                float len) {
  return std::make_shared<XBezier>(start, end, point1, len);
}
std::shared_ptr<XBezier> XTweenUtil::NewBezier2(engine::Vector3 start, engine::Vector3 end, engine::Vector3 point1,
                                                engine::Vector3 point2, float len) {
  return std::make_shared<XBezier>(start, end, point1, point2, len);
}

std::vector<float> XTweenUtil::CurveToArray(const AnimationCurve& curve) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(curve.length()) * kFloatsPerKey);
  for (const Keyframe& k : curve.keys()) out.insert(out.end(), {k.time, k.value, k.inTangent, k.outTangent, k.inWeight});
  return out;
}

std::shared_ptr<AnimationCurve> XTweenUtil::DefaultCurve() {
  return std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 1, 1));
}

std::shared_ptr<AnimationCurve> XTweenUtil::ArrayToCurve(const std::vector<float>* arr) {
  if (!arr || arr->size() < kFloatsPerKey) return DefaultCurve();
  auto curve = std::make_shared<AnimationCurve>();
  // Whole division ignores leftover floats: 12 floats make two keys, and the last two are not
  // read.
  const std::size_t keys = arr->size() / kFloatsPerKey;
  for (std::size_t k = 0; k < keys; ++k) {
    const float* f = arr->data() + k * kFloatsPerKey;
    curve->AddKey(Keyframe(f[0], f[1], f[2], f[3], f[4], Keyframe::kDefaultWeight));
  }
  return curve;
}

XTweenUtil::LuaTabArray XTweenUtil::ReadLuaTab(const script::LuaTablePtr& table) {
  if (!table || !table->IsAlive()) throw script::TypeError("table expected, got nil");
  lua_State* L = table->StateL();
  // Records the stack height before the table is pushed, so leaving this function removes the
  // table as well.
  StackTop keep(L);
  lua_checkstack(L, 8);
  table->Push(L);
  return ReadArray(L, lua_gettop(L));
}

// Never returns null: no data, a plain ease value, a null curve and a null table all give the
// default curve. A number list shorter than one key does too, but an empty table throws, as it
// does not read as numbers.
std::shared_ptr<AnimationCurve> XTweenUtil::ToCurve(const EaseData& data) {
  if (auto* curve = std::get_if<std::shared_ptr<AnimationCurve>>(&data)) return *curve ? *curve : DefaultCurve();
  if (auto* table = std::get_if<script::LuaTablePtr>(&data)) {
    if (!*table) return DefaultCurve();
    auto read = ReadLuaTab(*table);
    auto* floats = std::get_if<std::vector<float>>(&read);
    if (!floats) throw script::TypeError("curve data expected as a number list");
    return ArrayToCurve(floats);
  }
  return DefaultCurve();
}

// An ease value goes to the tween directly; other data goes through ToCurve, so passing none sets
// the straight default curve.
void XTweenUtil::SetEase(engine::Tween& tween, const EaseData& data) {
  if (auto* ease = std::get_if<engine::Ease>(&data))
    tween.SetEase(*ease);
  else
    tween.SetEase(std::shared_ptr<const AnimationCurve>(ToCurve(data)));
}

void XTweenUtil::Nest(engine::Sequence* sequence, float seconds, script::LuaFunctionPtr callback,
                      const EaseData& curveData) {
  // Value range and duration are both `seconds`, so with a straight ease the callback receives the
  // elapsed time: 1 halfway through 2 seconds.
  auto tween = engine::Tweeners::Float([] { return 0.0f; }, ScriptSetter(std::move(callback), false), seconds, seconds);
  SetEase(*tween, curveData);
  AppendTo(sequence, tween);
}

void XTweenUtil::To(engine::Sequence* sequence, float from, float to, float duration, script::LuaFunctionPtr func,
                    const EaseData& curveData) {
  auto tween = engine::Tweeners::Float([from] { return from; }, ScriptSetter(std::move(func), true), to, duration);
  SetEase(*tween, curveData);
  AppendTo(sequence, tween);
}

std::shared_ptr<engine::Tween> XTweenUtil::NumberTo(float from, float to, float duration, script::LuaFunctionPtr func) {
  // Sets no ease and joins no sequence; the caller gets the tween and can do both.
  return engine::Tweeners::Float([from] { return from; }, ScriptSetter(std::move(func), true), to, duration);
}

std::shared_ptr<engine::Tween> XTweenUtil::Curve2Tween(std::shared_ptr<AnimationCurve> curve,
                                                       script::LuaFunctionPtr func) {
  // The tween's value is a time on the curve. Keys at 0.5 and 2 make it run from 0.5 to 2 over 1.5
  // seconds, and a curve without keys gives 0 for both ends and the duration. The curve must not
  // be null.
  float first = curve->length() > 0 ? (*curve)[0].time : 0;
  float last = curve->length() > 0 ? (*curve)[curve->length() - 1].time : 0;
  auto tell = ScriptSetter(std::move(func), true);
  return engine::Tweeners::Float([first] { return first; },
                                 [curve, tell = std::move(tell)](float t) { tell(curve->Evaluate(t)); }, last,
                                 last - first);
}

void XTweenUtil::Curve(engine::Sequence* sequence, const EaseData& curveData, script::LuaFunctionPtr func) {
  auto tween = Curve2Tween(ToCurve(curveData), std::move(func));
  // Time has to pass evenly here; another ease would bend the curve's shape a second time.
  tween->SetEase(engine::Ease::Linear);
  AppendTo(sequence, tween);
}

float XTweenUtil::CurveTime(const EaseData& data) {
  auto curve = ToCurve(data);
  // A curve without keys gives 0. Absent data means the default curve, which ends at time 1, so
  // the answer is 1.
  return curve->length() > 0 ? (*curve)[curve->length() - 1].time : 0;
}
