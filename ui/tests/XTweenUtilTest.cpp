// The scripts' tween toolbox: curves from float arrays and back, value tweens that call script
// functions, and reading script tables into arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/ScriptError.h"
#include "core/script/ScriptState.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/XTweenUtil.h"

namespace {

using engine::AnimationCurve;
using Floats = std::vector<float>;

struct TweenUtil : ::testing::Test {
  engine::World world;
  engine::LogCapture log;
  script::State state;
  lua_State* L = state.L();

  TweenUtil() { state.DoString("seen = {}; function note(v) seen[#seen + 1] = v end"); }
  script::LuaFunctionPtr Fn(const std::string& name) {
    lua_getglobal(L, name.c_str());
    auto f = state.ToFunction(L, -1);
    lua_pop(L, 1);
    return f;
  }
  script::LuaTablePtr Table(const std::string& code) {
    state.DoString("__t = " + code);
    lua_getglobal(L, "__t");
    auto t = state.ToTable(L, -1);
    lua_pop(L, 1);
    return t;
  }
  Floats Seen() {
    Floats out;
    lua_getglobal(L, "seen");
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
      lua_rawgeti(L, -1, i);
      out.push_back(static_cast<float>(lua_tonumber(L, -1)));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return out;
  }
};

TEST_F(TweenUtil, ArraysBecomeCurvesAndBack) {
  // too short or missing: the straight default from (0, 0) to (1, 1)
  const Floats four{0, 1, 2, 3};
  for (const Floats* arr : {static_cast<const Floats*>(nullptr), &four}) {
    auto curve = XTweenUtil::ArrayToCurve(arr);
    ASSERT_EQ(curve->length(), 2);
    EXPECT_FLOAT_EQ(curve->Evaluate(0.25f), 0.25f);
    EXPECT_EQ((*curve)[1].time, 1);
  }
  // twelve floats: two whole keys, the rest ignored; the out weight is not in the layout
  Floats twelve{0, 1, 0.5f, 0.25f, 0.2f, 2, 3, 0.75f, 0.125f, 0.4f, 99, 98};
  auto curve = XTweenUtil::ArrayToCurve(&twelve);
  ASSERT_EQ(curve->length(), 2);
  EXPECT_EQ((*curve)[1].outWeight, engine::Keyframe::kDefaultWeight);
  EXPECT_EQ(XTweenUtil::CurveToArray(*curve), Floats(twelve.begin(), twelve.begin() + 10));
  EXPECT_EQ(XTweenUtil::CurveTime(curve), 2);
  EXPECT_EQ(XTweenUtil::CurveTime(std::monostate{}), 1);
}

TEST_F(TweenUtil, ToReadsItsStartAnewAndCallsTheScriptWithEachValue) {
  auto seq = engine::Sequence::Create();
  XTweenUtil::To(seq.get(), 10, 0, 1, Fn("note"), engine::Ease::Linear);
  seq->SetLoops(2, engine::LoopType::Restart);
  world.StepFrames(4, 0.5);
  EXPECT_EQ(Seen(), (Floats{5, 10, 5, 0}));  // the second loop starts at 10 again
}

TEST_F(TweenUtil, CurveTweensFollowTheCurveAlongItsKeysAndEaseTablesShapeTweens) {
  // from time 1 to 3, value 4 to 8: a two-second tween calling the script with curve values
  auto seq = engine::Sequence::Create();
  XTweenUtil::Curve(seq.get(), Table("{1, 4, 2, 2, 0.33, 3, 8, 2, 2, 0.33}"), Fn("note"));
  world.StepFrames(4, 0.5);
  EXPECT_EQ(Seen(), (Floats{5, 6, 7, 8}));

  // a table as ease data: the tween's progress follows that curve (here twice as fast, held)
  state.DoString("seen = {}");
  auto nested = engine::Sequence::Create();
  XTweenUtil::Nest(nested.get(), 2, Fn("note"), Table("{0, 0, 2, 2, 0.33, 0.5, 1, 2, 0, 0.33, 1, 1, 0, 0, 0.33}"));
  world.StepFrames(2, 0.5);
  EXPECT_EQ(Seen(), (Floats{1, 2}));
}

TEST_F(TweenUtil, ScriptErrorsOfValueTweensAreLoggedAndTheTweenGoesOn) {
  state.DoString("calls = 0; function bad(v) calls = calls + 1; error('boom') end");
  auto tween = XTweenUtil::NumberTo(0, 1, 1, Fn("bad"));
  world.StepFrames(2, 0.25);
  EXPECT_TRUE(tween->IsActive());
  EXPECT_TRUE(log.Contains("Tween call back error ="));
  EXPECT_TRUE(log.Contains("boom"));
  state.DoString("assert(calls == 2)");

  // a nested value's failure escapes to the registry's step, which logs it
  tween->Kill();
  log.Clear();
  XTweenUtil::Nest(nullptr, 1, Fn("bad"), std::monostate{});
  world.Step(0.25);
  EXPECT_FALSE(log.Contains("Tween call back error ="));
  EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TweenUtil, ReadLuaTabByTheFirstValuesType) {
  using A = XTweenUtil::LuaTabArray;
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{1, 2, 3}")), A(Floats{1, 2, 3}));
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{}")), A(std::vector<std::string>{}));
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{'a', 'b'}")), A(std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{true, false}")), A(std::vector<bool>{true, false}));
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{{1, 2}, {3}}")), A(std::vector<Floats>{{1, 2}, {3}}));
  EXPECT_EQ(XTweenUtil::ReadLuaTab(Table("{print}")), A(std::string("ERROR")));
  EXPECT_TRUE(log.Contains("not support lua table type = function"));

  for (const char* mixed : {"{1, 'a'}", "{'a', 1}", "{{1}, {'x'}}", "{{1}, 2}"})
    EXPECT_THROW(XTweenUtil::ReadLuaTab(Table(mixed)), script::TypeError) << mixed;
  // a text table is no curve
  EXPECT_THROW(XTweenUtil::ToCurve(Table("{'a'}")), script::TypeError);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(TweenUtil, BeziersKeepWhatTheyAreMadeOf) {
  auto b = XTweenUtil::NewBezier2({0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {3, 1, 0}, 16);
  EXPECT_EQ(b->p2, engine::Vector3(3, 1, 0));
  EXPECT_EQ(b->pointCount, 16);
  EXPECT_EQ(XTweenUtil::NewBezier0({0, 0, 0}, {1, 0, 0}, 8)->p1, XBezier::null_v);
  auto quad = XTweenUtil::NewBezier1({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 8);
  EXPECT_EQ(quad->p1, engine::Vector3(0, 1, 0));
  EXPECT_EQ(quad->p2, XBezier::null_v);
}

}  // namespace
