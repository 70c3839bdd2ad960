/*
 * Checks which lines the XLog functions print, at which level, and when they stay silent. The
 * fixture installs function hooks that read the globals below, so a test opens or closes the log
 * gate by setting a flag rather than by touching XLog itself. Printed lines go to the fixture's
 * capture, and each test compares them by level. Hooks and separator are static state shared by
 * the whole process, which is why they are set before and put back after each test.
 */
#include "foundation/XLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace {

using engine::LogType;

// Atomic because log calls on worker threads can reach these flags through the hooks. The match
// name has no such guard, so it is changed only while no worker runs.
std::atomic<bool> gEditor{false};
std::atomic<bool> gDevelop{false};
std::string gMatchName;

bool EditorTest() { return gEditor.load(); }
bool DevelopTest() { return gDevelop.load(); }
std::string MatchName() { return gMatchName; }

class XLogTest : public ::testing::Test {
 protected:
  // Starts with the gate open through develop mode alone, so a test closes it by clearing that one
  // flag.
  void SetUp() override {
    gEditor = false;
    gDevelop = true;
    gMatchName.clear();
    XLog::SetEditorTest(&EditorTest);
    XLog::SetDevelopModeTest(&DevelopTest);
    XLog::SetBundleLogMatchNameSource(&MatchName);
    XLog::XLOG_SPLIT.Set(" | ");
  }
  void TearDown() override {
    XLog::SetEditorTest(nullptr);
    XLog::SetDevelopModeTest(nullptr);
    XLog::SetBundleLogMatchNameSource(nullptr);
    XLog::XLOG_SPLIT.Set(" | ");
  }
  // Built anew with the fixture for each test, so it starts without lines from an earlier one.
  engine::LogCapture capture;
};

// Counts how often its text was built.
struct CountingPart {
  // Points to a counter owned by the test, which lets the const ToString still count.
  std::atomic<int>* built;
  std::string ToString() const {
    ++*built;
    return "counted";
  }
};

TEST_F(XLogTest, InitialFields) {
  EXPECT_EQ(XLog::XLOG_TAG_NORMAL.Get(), "[_QV_I] ");
  EXPECT_EQ(XLog::XLOG_TAG_WARNING.Get(), "[_QV_W] ");
  EXPECT_EQ(XLog::XLOG_TAG_ERROR.Get(), "[_QV_E] ");
  EXPECT_EQ(XLog::XLOG_SPLIT.Get(), " | ");
}

TEST_F(XLogTest, InfoPartsJoinWithSplitAndNullAddsNothing) {
  XLog::Log("a", nullptr, "c");
  XLog::Log("one");
  // An empty optional gives empty text but keeps its place, so the line starts with the separator.
  // The bool prints as True.
  XLog::Log(std::optional<std::string>{}, 5, true);
  XLog::XLOG_SPLIT.Set(",");
  XLog::Log("a", "b");
  EXPECT_EQ(capture.Texts(LogType::Log),
            (std::vector<std::string>{"a |  | c", "one", " | 5 | True", "a,b"}));
}

TEST_F(XLogTest, WarningsAndErrorsConcatenateWithoutSeparator) {
  XLog::LogWarning("load ", 3, " failed");
  XLog::LogError("load ", 3, " failed", nullptr, 1.5, std::string("!"));
  EXPECT_EQ(capture.Texts(LogType::Warning), std::vector<std::string>{"load 3 failed"});
  EXPECT_EQ(capture.Texts(LogType::Error), std::vector<std::string>{"load 3 failed1.5!"});
}

TEST_F(XLogTest, ClosedGateBuildsNoTextAndPrintsOnlyUngatedForms) {
  gDevelop = false;
  std::atomic<int> built{0};
  // The counter must stay at 0: a part is turned into text only once the gate is known to be open.
  XLog::Log(CountingPart{&built});
  XLog::Log("a", CountingPart{&built});
  XLog::LogStack("s");
  XLog::LogAnsiColorLog("x");
  XLog::LogColorLog("x");
  XLog::LogBundleLog("x");
  XLog::LogSpriteAtlasLog("x");
  XLog::LogProcessLog("x");
  XLog::LogResBranchLog("x");
  EXPECT_EQ(built.load(), 0);
  EXPECT_TRUE(capture.Lines().empty());

  XLog::LogWarning("w");
  XLog::LogError("e");
  XLog::LogStackWarning("sw");
  XLog::LogStackError("se");
  XLog::LogColorErrorLog("ce");
  XLog::LogBundleLogWithName("b", "m");
  // The two warnings are "w" and "sw". The four errors include LogBundleLogWithName, which prints
  // at error level despite its name.
  EXPECT_EQ(capture.Texts(LogType::Warning).size(), 2u);
  EXPECT_EQ(capture.Texts(LogType::Error).size(), 4u);
  EXPECT_TRUE(capture.Texts(LogType::Log).empty());
}

TEST_F(XLogTest, EditorOpensTheGateAndIsAskedFirst) {
  gDevelop = false;
  EXPECT_FALSE(XLog::IsLogOpen());
  gEditor = true;
  EXPECT_TRUE(XLog::IsLogOpen());
  XLog::SetEditorTest(nullptr);
  XLog::SetDevelopModeTest(nullptr);
  EXPECT_FALSE(XLog::IsLogOpen());  // no hooks installed: a player outside develop mode
}

TEST_F(XLogTest, ColourAndTaggedLines) {
  // An empty colour falls back to c145ebbb, while an empty text still gets its tags.
  XLog::LogColorLog("x", "");
  XLog::LogColorLog({}, "ff0000ff");
  XLog::LogBundleLog({});
  XLog::LogSpriteAtlasLog("a");
  XLog::LogProcessLog("p");
  XLog::LogResBranchLog("r");
  // The expected text holds a backslash followed by 033 as plain characters, not an escape byte.
  XLog::LogAnsiColorLog("g");
  EXPECT_EQ(capture.Texts(LogType::Log), (std::vector<std::string>{
                                             "<color=#c145ebbb>x</color>",
                                             "<color=#ff0000ff></color>",
                                             "<color=#c145ebbb>[BundleLog] </color>",
                                             "<color=#c145ebff>[SpriteAtlasLog] a</color>",
                                             "<color=#169168ff>[Process] p</color>",
                                             "<color=#467798ff>[ResBranch] r</color>",
                                             "\\033[1;92mg\\033[0m",
                                         }));
  XLog::LogBundleLogWithName("ui/main", "loaded");
  XLog::LogColorErrorLog("e");
  EXPECT_EQ(capture.Texts(LogType::Error),
            (std::vector<std::string>{"<color=#ffd258bb>[BundleLog] MatchName:ui/main | loaded</color>",
                                      "<color=#c145ebbb>e</color>"}));
}

TEST_F(XLogTest, BundleMatchName) {
  gMatchName = "main";
  // With no name given, the hook's "main" is searched for in the bundle name, ignoring case.
  EXPECT_TRUE(XLog::LogBundleIsMatchName("UI/Main", ""));
  // A given name replaces the hook's: "i/m" lies inside "ui/main".
  EXPECT_TRUE(XLog::LogBundleIsMatchName("UI/Main", "i/m"));
  EXPECT_FALSE(XLog::LogBundleIsMatchName("UI/Main", "mains"));
  EXPECT_FALSE(XLog::LogBundleIsMatchName("", "main"));
  EXPECT_FALSE(XLog::LogBundleIsMatchName("", ""));
  gMatchName.clear();
  EXPECT_FALSE(XLog::LogBundleIsMatchName("UI/Main", ""));
  XLog::SetBundleLogMatchNameSource(nullptr);  // no launcher
  EXPECT_FALSE(XLog::LogBundleIsMatchName("UI/Main"));
}

TEST_F(XLogTest, StackListsFramesAfterMessage) {
  XLog::LogStack({});
  auto texts = capture.Texts(LogType::Log);
  ASSERT_EQ(texts.size(), 1u);
  const std::string& text = texts[0];
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Only frame lines: every line has the frame form.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Must stop the test: npos + 1 wraps to 0, and the loop would start over for ever.
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    EXPECT_NE(line.find(" : "), std::string::npos) << line;
    EXPECT_NE(line.find(" | line = "), std::string::npos) << line;
    start = end + 1;
  }

  XLog::LogStackWarning("msg");
  auto warning = capture.Texts(LogType::Warning).at(0);
  EXPECT_EQ(warning.rfind("msg", 0), 0u);
  // Index 3 is the first character after "msg".
  EXPECT_NE(warning[3], '\n');  // no line end between the message and the first frame
}

TEST_F(XLogTest, SplitMayChangeWhileWorkersLog) {
  // Declared before the workers so that it outlives the threads reading it.
  std::atomic<bool> stop{false};
  std::vector<std::jthread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      while (!stop.load()) XLog::Log("a", "b");
    });
  }
  for (int i = 0; i < 2000; ++i) XLog::XLOG_SPLIT.Set(i % 2 ? "," : " -- ");
  stop = true;
  // Destroying the jthreads joins them. The flag must be set first, as their loop watches nothing
  // else, and the capture is read only after they end.
  workers.clear();
  for (const std::string& line : capture.Texts(LogType::Log)) {
    // " | " is the separator from SetUp, used until the first Set. Anything else would be a mixed
    // separator.
    EXPECT_TRUE(line == "a,b" || line == "a -- b" || line == "a | b") << line;
  }
}

}  // namespace
