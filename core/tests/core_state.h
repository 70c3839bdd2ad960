#pragma once
// The core layer's class-wide state as a new process has it: the manager registry, the
// launcher's class state and boot plan, the command-line values, the platform values and
// switches, the logging gate's hooks and texts, and the hooks that fixtures install. A test that
// touches any of it holds a FreshCoreState ahead of its world: the state is reset as the test
// begins and again once the world is gone (its end destroys the managers, which counts them down
// and may run the launcher's final step).

#include <gtest/gtest.h>

#include "core/XDebugManager.h"
#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "core/XPlatformHooks.h"
#include "core/ZelmoraLauncher.h"
#include "foundation/XLog.h"

namespace coretest {

inline void ResetCoreState() {
  XEngine::ResetRegistry();
  ZelmoraLauncher::ResetClassState();
  XDebugManager::ResetCommandState();
  XEngineVarient::ResetCachedValues();
  XEngineVarient::ResetSwitches();
  XPlatformHooks::Get() = {};
  XLuaManager::SetGameTableCaller({});
  XLog::SetEditorTest(nullptr);
  XLog::SetDevelopModeTest(nullptr);
  XLog::SetBundleLogMatchNameSource(nullptr);
  for (XLogText* text : {&XLog::XLOG_TAG_NORMAL, &XLog::XLOG_TAG_WARNING, &XLog::XLOG_TAG_ERROR, &XLog::XLOG_SPLIT})
    text->Reset();
}

struct FreshCoreState {
  FreshCoreState() { ResetCoreState(); }
  ~FreshCoreState() { ResetCoreState(); }
  FreshCoreState(const FreshCoreState&) = delete;
  FreshCoreState& operator=(const FreshCoreState&) = delete;
};

// A fixture for tests that need nothing else.
struct CoreTest : ::testing::Test {
  FreshCoreState fresh;
};

}  // namespace coretest
