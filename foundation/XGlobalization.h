#pragma once
// Numbers are parsed and formatted with "." on every thread: the launcher fixes the process
// default at start, and every worker-thread body fixes its own thread before its work.

class XGlobalization {
 public:
  // The classic ("C") locale becomes the process-wide default (C and C++ locales).
  static void FixFloatParseDot();
  // The classic locale becomes the calling thread's locale; other threads are not touched.
  static void FixThreadFloatParseDot();
};
