#pragma once
// The worker of a grid tag and its owner. Each pass the worker finds its tag's shared data (it
// never makes one: a grid that went away stays gone) and runs one batch of searches on it.

#include <functional>
#include <string>

#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadMgrDict.h"

class XPathGridThread : public XThreadBase {
 public:
  void ThreadStartFunc() override;

  // Called on the worker before each batch with the tag; a throw counts as a failed batch.
  // Tests use it to make batches fail; empty by default.
  static void SetBatchProbe(std::function<void(const std::string& tag)> probe);
};

// The path-grid owner: the framework's owner with one worker and an error limit of 10.
class XPathGridThreadMgr : public XThreadMgrDict<XPathGridThreadMgr, XPathGridThread> {
 public:
  // Makes the thread manager's shutdown stop every grid owner, then destroy every grid's data.
  // Main thread, at start-up.
  static void InstallThreadStops();
};
