#pragma once
// A video clip as a record of what it holds; nothing plays here.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"

namespace engine {

class VideoClip : public Object {
 public:
  explicit VideoClip(std::string name) : Object(std::move(name)) {}

  double length = 0;  // seconds
  int width = 0;
  int height = 0;
  std::uint64_t frameCount = 0;
  double frameRate = 0;
};

}  // namespace engine
