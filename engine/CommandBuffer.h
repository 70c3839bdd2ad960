#pragma once
// A command buffer: a named list of passes that a camera replays at one of its render events
// each time it renders. Only what the own depth buffer needs is here: a blit from a render
// target's colour or depth buffer into another target's colour buffer. Replaying a buffer puts
// one record per command in the render log (a Blit naming the buffer in `commandBuffer`).
// Targets are held weakly: a command whose texture is gone is skipped. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/RenderTexture.h"

namespace engine {

class Camera;

// Where in a camera's render its command buffers run: right after the opaque geometry (the
// clear, here, as the engine layer draws no scene objects).
enum class CameraEvent { AfterForwardOpaque = 0 };

class CommandBuffer : public Object {
 public:
  CommandBuffer() : Object("") {}
  static std::shared_ptr<CommandBuffer> Create() { return std::make_shared<CommandBuffer>(); }

  // A copy of the source buffer's picture into the destination's colour buffer.
  void Blit(RenderBuffer source, RenderBuffer dest);
  // Removes every command.
  void Clear() { mCommands.clear(); }
  // Removes every command and frees what the buffer holds; it stays usable.
  void Release() { mCommands.clear(); }
  int sizeInCommands() const { return static_cast<int>(mCommands.size()); }

  // Runs the commands for a render of `camera` (the camera calls this).
  void Execute(const Camera& camera) const;

 private:
  struct Command {
    Ref<RenderTexture> source;
    RenderBuffer::Kind sourceKind = RenderBuffer::Kind::Color;
    Ref<RenderTexture> dest;
  };
  std::vector<Command> mCommands;
};

}  // namespace engine
