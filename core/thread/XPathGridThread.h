#pragma once
// The path-grid owner, worker and shared data as the thread framework sees them. Only their
// framework part lives here: the path search itself (grid description, cells, open queue, waiting
// agents and results) comes with the navigation layer, which replaces these classes and installs
// its stops on the thread manager.

#include <optional>
#include <string>

#include "core/thread/XSafeData.h"
#include "core/thread/XThreadBase.h"
#include "core/thread/XThreadMgrDict.h"

// Per-grid-tag data shared by the grid's worker and the main thread.
class XPathGridSafeData : public XSafeDataBase {
 public:
  void Destroy() override;
  void Clear() override;

  // One step of path finding, at most maxItems items, under the data lock; the failure's text on
  // failure. Nothing to search yet.
  virtual std::optional<std::string> RunStep(int32_t maxItems);
};

// The grid's worker: each pass looks its tag's data up and runs one step on it.
class XPathGridThread : public XThreadBase {
 public:
  void ThreadStartFunc() override;
};

// The path-grid owner; adds nothing to the framework's owner.
class XPathGridThreadMgr : public XThreadMgrDict<XPathGridThreadMgr, XPathGridThread> {};
