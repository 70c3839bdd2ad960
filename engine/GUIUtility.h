#pragma once
// The system clipboard, kept in memory for the process.

#include <string>

namespace engine {

class GUIUtility {
 public:
  static std::string systemCopyBuffer();
  static void set_systemCopyBuffer(std::string text);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
