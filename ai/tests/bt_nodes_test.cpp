// Behaviour-tree run rules against a real Lua table: selectors, sequences, parallels, repeat,
// conditions, tasks that enter first, the whole-second wait, and script functions that are
// missing, fail or answer the wrong kind.
#include <gtest/gtest.h>

#include "ai/XBehavTreeCondition.h"
#include "ai/XBehavTreeTask.h"
#include "ai/tests/bt_fixture.h"
#include "core/script/ScriptError.h"
#include "engine/GameObject.h"

namespace {

using bt_test::Config;
using bt_test::Node;
using S = XBTRunStatus;

struct BehavTreeNodes : bt_test::BehavTreeWorld {
  int32_t Run(XBehavTreeNode* node) { return node->OnNodeRun(*meta); }
  bool Eval(XBehavTreeNode* node) { return node->OnNodeEvaluate(*meta); }
  void Step(const std::shared_ptr<XBehavTree>& tree) { tree->DoTreeStepUpdate(*meta); }
};

// Children A, B, C guarded by okA, okB, okC: an erring child moves the selector on without a
// reset, so the next evaluation scans from there and wraps round; the previous child is passed
// only when the choice changes.
TEST_F(BehavTreeNodes, SelectorAdvancesOnErrorAndScansOnWithWrapRound) {
  auto tree = Build(Config("sel", {1},
                           {Node(1, "XBTSelector", {}, {2, 3, 4}), Node(2, "XBTTaskLuaRet", {"a"}, {}, {12}),
                            Node(12, "XBTIsLuaOk", {"okA"}), Node(3, "XBTTaskLuaRet", {"b"}, {}, {13}),
                            Node(13, "XBTIsLuaOk", {"okB"}), Node(4, "XBTTaskLuaRet", {"c"}, {}, {14}),
                            Node(14, "XBTIsLuaOk", {"okC"})}));
  ASSERT_TRUE(tree);
  for (const char* ok : {"okA", "okB", "okC"}) Answer(ok, "true");
  Answer("a", "-1");
  auto* selector = NodeOf<XBTSelector>(tree, 1);
  auto* a = NodeOf<XBTTaskLuaRet>(tree, 2);

  Step(tree);  // A is entered only
  EXPECT_EQ(Calls(), "okA");
  Step(tree);  // A errs: on to B, no reset
  EXPECT_EQ(Calls(), "okA a");
  EXPECT_EQ(selector->nodeCurChildIndex, 1);
  EXPECT_EQ(selector->nodePrevChildIndex, 0);
  EXPECT_TRUE(selector->nodeInLooping);

  Answer("okB", "false");
  Answer("okC", "false");
  Answer("a", "1");
  Step(tree);  // scans B, C, then wraps to A: same choice, so A is not passed
  EXPECT_EQ(Calls(), "okB okC okA");
  EXPECT_EQ(selector->nodeCurChildIndex, 0);
  EXPECT_TRUE(a->isNodeEnter);

  Answer("okA", "false");
  Answer("okB", "true");
  Step(tree);  // the choice moves to B: A is passed (exited) first
  EXPECT_EQ(Calls(), "okA okB");
  EXPECT_FALSE(a->isNodeEnter);
  EXPECT_EQ(a->nodeStatus, 0);
  EXPECT_EQ(selector->nodePrevChildIndex, 1);
}

TEST_F(BehavTreeNodes, SelectorStartsAgainAfterItsLastChildFails) {
  auto tree = Build(Config("sel", {1},
                           {Node(1, "XBTSelector", {}, {2, 3}), Node(2, "XBTTaskLuaRet", {"a"}),
                            Node(3, "XBTTaskLuaRet", {"b"})}));
  Answer("a", "3");
  Answer("b", "3");
  auto* selector = NodeOf<XBTSelector>(tree, 1);
  EXPECT_TRUE(Eval(selector));
  EXPECT_EQ(Run(selector), S::Working);
  EXPECT_EQ(Run(selector), S::Failure);
  EXPECT_EQ(selector->nodeCurChildIndex, 1);
  EXPECT_TRUE(Eval(selector));
  EXPECT_EQ(Run(selector), S::Working);
  EXPECT_EQ(Run(selector), S::Failure);
  EXPECT_EQ(selector->nodeCurChildIndex, -1);
  EXPECT_FALSE(selector->nodeInLooping);
  EXPECT_EQ(Calls(), "a b");

  // No child there: Error and a reset; a selector without children is passed every step.
  selector->nodeCurChildIndex = 5;
  EXPECT_EQ(Run(selector), S::Error);
  EXPECT_EQ(selector->nodeCurChildIndex, -1);
  auto empty = Build(Config("empty", {1}, {Node(1, "XBTSelector")}));
  EXPECT_FALSE(Eval(NodeOf<XBTSelector>(empty, 1)));
  Step(empty);
}

TEST_F(BehavTreeNodes, SequenceAnswersWorkingBetweenChildren) {
  auto tree = Build(Config("seq", {1},
                           {Node(1, "XBTSelector", {}, {2}), Node(2, "XBTSequence", {}, {3, 4, 5}),
                            Node(3, "XBTTaskLuaRet", {"a"}), Node(4, "XBTTaskLuaRet", {"b"}),
                            Node(5, "XBTTaskLuaRetByArgs", {"c", "x", "y"})}));
  for (const char* f : {"a", "b", "c"}) Answer(f, "2");
  auto* sequence = NodeOf<XBTSequence>(tree, 2);
  std::vector<int32_t> answers;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Eval(sequence));
    answers.push_back(Run(sequence));
  }
  EXPECT_EQ(answers,
            std::vector<int32_t>({S::Working, S::Working, S::Working, S::Working, S::Working, S::Success}));
  EXPECT_EQ(Calls(), "a b c(x,y,,,)");
  EXPECT_EQ(sequence->nodeCurChildIndex, -1);

  // A failing child ends the sequence at once.
  Answer("b", "3");
  EXPECT_EQ(Run(sequence), S::Working);
  EXPECT_EQ(Run(sequence), S::Working);
  EXPECT_EQ(Run(sequence), S::Working);
  EXPECT_EQ(Run(sequence), S::Failure);
  EXPECT_EQ(sequence->nodeCurChildIndex, -1);
}

TEST_F(BehavTreeNodes, ParallelsRunOnlyTheirWorkingChildren) {
  auto tree = Build(Config("par", {1},
                           {Node(1, "XBTSelector", {}, {2, 6}), Node(2, "XBTParallelAnd", {}, {3, 4}),
                            Node(3, "XBTTaskLuaRet", {"x"}), Node(4, "XBTTaskLuaRet", {"y"}),
                            Node(6, "XBTParallelOr", {}, {7, 8, 9}), Node(7, "XBTTaskLuaRet", {"p"}),
                            Node(8, "XBTTaskLuaRet", {"q"}), Node(9, "XBTTaskLuaRet", {"r"})}));
  auto* both = NodeOf<XBTParallelAnd>(tree, 2);
  Answer("x", "2");
  Answer("y", "1");
  EXPECT_EQ(Run(both), S::Working);  // both entered
  EXPECT_EQ(Run(both), S::Working);  // x done, y still working
  EXPECT_EQ(Calls(), "x y");
  EXPECT_EQ(both->nodeChildRunStatusList, std::vector<int32_t>({S::Success, S::Working}));
  Answer("y", "2");
  EXPECT_EQ(Run(both), S::Success);
  EXPECT_EQ(Calls(), "y");  // x is not run again
  EXPECT_EQ(both->nodeChildRunStatusList, std::vector<int32_t>({S::Working, S::Working}));

  // None counts as a success; Failure or Error fails the whole once all have finished.
  Answer("x", "0");
  Run(both);
  EXPECT_EQ(Run(both), S::Success);
  Answer("y", "-1");
  Run(both);
  EXPECT_EQ(Run(both), S::Failure);

  auto* any = NodeOf<XBTParallelOr>(tree, 6);
  Calls();
  Answer("p", "3");
  Answer("q", "2");
  Answer("r", "1");
  EXPECT_EQ(Run(any), S::Working);
  EXPECT_EQ(Run(any), S::Success);
  EXPECT_EQ(Calls(), "p q");  // r is not run in the step that succeeded
  EXPECT_EQ(any->nodeChildRunStatusList, std::vector<int32_t>({S::Working, S::Working, S::Working}));
  Answer("q", "3");
  Answer("r", "3");
  Run(any);
  EXPECT_EQ(Run(any), S::Failure);
}

// A parallel that a pass reaches before it was ever evaluated has its list from the build.
TEST_F(BehavTreeNodes, AParallelPassedBeforeItsFirstEvaluationHasItsList) {
  auto tree = Build(Config("late", {1},
                           {Node(1, "XBTSelector", {}, {2}, {10}), Node(10, "XBTIsLuaOk", {"go"}),
                            Node(2, "XBTSequence", {}, {3, 4}), Node(3, "XBTTaskLuaRet", {"a"}),
                            Node(4, "XBTParallelOr", {}, {5, 6}), Node(5, "XBTTaskLuaRet", {"p"}),
                            Node(6, "XBTTaskLuaRet", {"q"})}));
  auto* parallel = NodeOf<XBTParallelOr>(tree, 4);
  EXPECT_EQ(parallel->nodeChildRunStatusList, std::vector<int32_t>({S::Working, S::Working}));
  Answer("go", "true");
  Answer("a", "2");
  Step(tree);
  Step(tree);  // a succeeded: the sequence now points at the parallel
  EXPECT_EQ(NodeOf<XBTSequence>(tree, 2)->nodeCurChildIndex, 1);
  Answer("go", "false");
  Step(tree);  // the selector's condition fails: the sequence and its parallel are passed
  EXPECT_EQ(NodeOf<XBTSequence>(tree, 2)->nodeCurChildIndex, -1);
  EXPECT_EQ(parallel->nodeChildRunStatusList.size(), 2u);
}

TEST_F(BehavTreeNodes, RepeatCountsCompletions) {
  auto tree = Build(Config(
      "rep", {1},
      {Node(1, "XBTSelector", {}, {2, 4}), Node(2, "XBTRepeat", {"3"}, {3}), Node(3, "XBTTaskLuaRet", {"a"}),
       Node(4, "XBTRepeat", {"0"}, {5}), Node(5, "XBTTaskLuaRet", {"a"})}));
  Answer("a", "2");
  auto* repeat = NodeOf<XBTRepeat>(tree, 2);
  std::vector<int32_t> completions;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Eval(repeat));
    const int32_t r = Run(repeat);
    if (i % 2 == 1) completions.push_back(r);  // every second run completes the task
  }
  EXPECT_EQ(completions, std::vector<int32_t>({S::Working, S::Working, S::Success}));
  EXPECT_EQ(repeat->repeatPassCount, 0);
  EXPECT_FALSE(Eval(NodeOf<XBTRepeat>(tree, 4)));  // a count of 0 never holds
}

TEST_F(BehavTreeNodes, ConditionsCombineTheirOperands) {
  struct Case {
    const char* type;
    std::vector<int32_t> operands;  // 20 answers true, 21 false
    bool expected;
  };
  Answer("yes", "true");
  Answer("no", "false");
  for (const Case& c :
       {Case{"XBTCondNot", {20, 21}, true}, Case{"XBTCondNot", {21, 20}, false},
        Case{"XBTCondNot", {20}, false}, Case{"XBTCondNot", {}, false}, Case{"XBTCondAnd", {20, 20}, true},
        Case{"XBTCondAnd", {20, 21}, false}, Case{"XBTCondAnd", {}, true}, Case{"XBTCondOr", {21, 20}, true},
        Case{"XBTCondOr", {21}, false}, Case{"XBTCondOr", {}, false}}) {
    auto tree = Build(Config("cond", {1},
                             {Node(1, "XBTSelector", {}, {}, {2}), Node(2, c.type, {}, {}, c.operands),
                              Node(20, "XBTIsLuaOk", {"yes"}), Node(21, "XBTIsLuaOk", {"no"})}));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->FindBehavTreeNode(2)->OnNodeCondition(*meta), c.expected)
        << c.type << " " << c.operands.size();
  }
  Calls();
  // Not asks every operand; And stops at the first false.
  auto tree = Build(Config("order", {1},
                           {Node(1, "XBTSelector", {}, {}, {2, 3}), Node(2, "XBTCondNot", {}, {}, {21, 20}),
                            Node(3, "XBTCondAnd", {}, {}, {21, 20}), Node(20, "XBTIsLuaOk", {"yes"}),
                            Node(21, "XBTIsLuaOkByArgs", {"no", "1"})}));
  tree->FindBehavTreeNode(2)->OnNodeCondition(*meta);
  tree->FindBehavTreeNode(3)->OnNodeCondition(*meta);
  EXPECT_EQ(Calls(), "no(1,,,,) yes no(1,,,,)");

  // Targets: set and alive.
  auto has = Build(Config("t", {1},
                          {Node(1, "XBTSelector"), Node(2, "XBTHasAITarget"), Node(3, "XBTHasAtkTarget"),
                           Node(4, "XBTIsAtkInRange")}));
  XBehavTreeNode* ai = has->FindBehavTreeNode(2);
  EXPECT_FALSE(ai->OnNodeCondition(*meta));
  engine::GameObject* target = engine::GameObject::Create("target");
  meta->btAITarget = engine::Ref<engine::GameObject>(target);
  meta->btAtkTarget = meta->btAITarget;
  EXPECT_TRUE(ai->OnNodeCondition(*meta));
  EXPECT_TRUE(has->FindBehavTreeNode(3)->OnNodeCondition(*meta));
  EXPECT_FALSE(has->FindBehavTreeNode(4)->OnNodeCondition(*meta));
  engine::DestroyImmediate(target);
  EXPECT_FALSE(ai->OnNodeCondition(*meta));
}

TEST_F(BehavTreeNodes, TasksEnterFirstAndRunWhileWorking) {
  auto tree = Build(Config("task", {1},
                           {Node(1, "XBTSelector"), Node(2, "XBTTaskLuaRet", {"work"}),
                            Node(3, "XBTTaskLuaVoidByArgs", {"act", "a", "b", "c", "d", "e"}),
                            Node(4, "XBTTaskFindAITarget"), Node(5, "XBTTaskAttack")}));
  auto* work = NodeOf<XBTTaskLuaRet>(tree, 2);
  Answer("work", "1");
  EXPECT_EQ(Run(work), S::Working);
  EXPECT_EQ(Calls(), "");  // entered, not executed
  EXPECT_TRUE(work->isNodeEnter);
  EXPECT_EQ(Run(work), S::Working);
  EXPECT_EQ(Run(work), S::Working);
  EXPECT_EQ(Calls(), "work work");
  Answer("work", "'2'");  // numeric text reads as a number
  EXPECT_EQ(Run(work), S::Success);
  EXPECT_FALSE(work->isNodeEnter);
  EXPECT_EQ(work->nodeStatus, 0);

  auto* act = tree->FindBehavTreeNode(3);
  Answer("act", "'ignored'");
  EXPECT_EQ(Run(act), S::Working);
  EXPECT_EQ(Run(act), S::Success);
  EXPECT_EQ(Calls(), "work act(a,b,c,d,e)");

  meta->btAITarget = engine::Ref<engine::GameObject>(engine::GameObject::Create("t"));
  XBehavTreeNode* find = tree->FindBehavTreeNode(4);
  Run(find);
  EXPECT_EQ(Run(find), S::Failure);
  EXPECT_FALSE(meta->btAITarget);
  XBehavTreeNode* attack = tree->FindBehavTreeNode(5);
  Run(attack);
  EXPECT_EQ(Run(attack), S::Failure);
}

TEST_F(BehavTreeNodes, AWaitEndsOnAWholeSecondStep) {
  auto tree = Build(Config(
      "wait", {1}, {Node(1, "XBTSelector"), Node(2, "XBTTaskWait", {"1500"}), Node(3, "XBTTaskWait")}));
  auto* wait = NodeOf<XBTTaskWait>(tree, 2);
  EXPECT_EQ(wait->waitMs, 1500);
  EXPECT_EQ(NodeOf<XBTTaskWait>(tree, 3)->waitMs, 1000);
  world.manualClock()->Advance(10.9);
  EXPECT_EQ(Run(wait), S::Working);  // entered at 10 000 ms of the clock
  EXPECT_EQ(wait->waitBeginMs, 10000);
  world.manualClock()->Advance(1.05);  // 11.95 s: 1000 ms on the clock
  EXPECT_EQ(Run(wait), S::Working);
  world.manualClock()->Advance(0.05);  // 12.0 s
  EXPECT_EQ(Run(wait), S::Success);
  EXPECT_FALSE(wait->isNodeEnter);
}

TEST_F(BehavTreeNodes, MissingFunctionsAreLookedUpAndWarnedEveryRun) {
  auto tree = Build(Config(
      "miss", {1},
      {Node(1, "XBTSelector"), Node(2, "XBTTaskLuaRet", {"nothere"}), Node(3, "XBTTaskLuaRet", {"found"})}));
  engine::LogCapture log;
  state.DoString("lookups = 0");
  auto* missing = tree->FindBehavTreeNode(2);
  Run(missing);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Run(missing), S::Error);
    Run(missing);
  }
  int warnings = 0;
  for (const std::string& line : log.Texts(engine::LogType::Warning))
    warnings += line.rfind("unknown fun | table: 0x", 0) == 0 && line.find(":nothere") != std::string::npos;
  EXPECT_EQ(warnings, 3);

  // A found function is kept: the table is asked once.
  state.DoString("lookups = 0");
  Answer("found", "1");
  auto* found = tree->FindBehavTreeNode(3);
  for (int i = 0; i < 5; ++i) Run(found);
  lua_getglobal(state.L(), "lookups");
  EXPECT_EQ(lua_tointeger(state.L(), -1), 1);
  lua_pop(state.L(), 1);

  // Without an adapter: Error, false and Success, with no warning.
  log.Clear();
  meta->DestroyBTLuaTable();
  auto plain = Build(Config("none", {1},
                            {Node(1, "XBTSelector"), Node(2, "XBTTaskLuaRet", {"found"}),
                             Node(3, "XBTIsLuaOk", {"found"}), Node(4, "XBTTaskLuaVoid", {"found"})}));
  Run(plain->FindBehavTreeNode(2));
  EXPECT_EQ(Run(plain->FindBehavTreeNode(2)), S::Error);
  EXPECT_FALSE(plain->FindBehavTreeNode(3)->OnNodeCondition(*meta));
  Run(plain->FindBehavTreeNode(4));
  EXPECT_EQ(Run(plain->FindBehavTreeNode(4)), S::Success);
  EXPECT_TRUE(log.Texts(engine::LogType::Warning).empty());
}

// A script error or a result of the wrong kind is raised to the stepper, the stack as it was, the
// tree left where it got to.
TEST_F(BehavTreeNodes, ScriptFailuresAreRaisedWithTheStackRestored) {
  auto tree = Build(Config(
      "err", {1},
      {Node(1, "XBTSelector", {}, {2}), Node(2, "XBTTaskLuaRet", {"bad"}), Node(3, "XBTIsLuaOk", {"bad"})}));
  auto* selector = NodeOf<XBTSelector>(tree, 1);
  auto* task = NodeOf<XBTTaskLuaRet>(tree, 2);
  const int top = lua_gettop(state.L());
  Step(tree);  // entered
  struct Case {
    const char* answer;
    const char* error;
  };
  for (const Case& c :
       {Case{"function() error('boom') end", "boom"}, Case{"'text'", "number expected, got string"},
        Case{"function() end", "number expected, got no value"}}) {
    Answer("bad", c.answer);
    try {
      Step(tree);
      ADD_FAILURE() << "no error for " << c.answer;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(lua_gettop(state.L()), top);
    EXPECT_EQ(task->nodeStatus, S::Working);  // still running
    EXPECT_EQ(selector->nodeCurChildIndex, 0);
  }
  Answer("bad", "1e12");  // clamped to int32, not an undefined conversion: an unknown status goes up
  Step(tree);
  EXPECT_EQ(task->nodeStatus, 0);
  Answer("bad", "1");
  EXPECT_THROW(tree->FindBehavTreeNode(3)->OnNodeCondition(*meta),
               script::TypeError);  // a number is no boolean
  EXPECT_EQ(lua_gettop(state.L()), top);
}

}  // namespace
