#pragma once
// The crowd-movement owners as the thread manager's shutdown sees them: their table's stop. The
// crowd simulation comes with the movement layer, which replaces this class and installs its stop
// on the thread manager; until then no crowd owner table ever exists.

class XAIMoveThreadMgr {
 public:
  // Stops every crowd owner's workers and drops the table; nothing when no table exists.
  static void DestroyInstance() {}
};
