#pragma once
// What would have gone to the GPU: one record per pass (a camera's clear, a blit, a texture
// copy, an immediate-mode draw), kept for tests in a bounded log that drops its oldest records
// beyond its capacity. The log is a ring that keeps its room, so recording a frame's passes
// allocates nothing once it has filled (at once, at the default capacity). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/ShaderProperties.h"
#include "engine/Vector.h"

namespace engine {

enum class RenderPassKind {
  Clear,         // a camera or GL.Clear cleared a target (clearFlags, clearColor)
  Blit,          // a plain copy (shader "Hidden/BlitCopy")
  BlitMaterial,  // a blit through a material's pass
  BlitMultiTap,  // a blit through a material with tap offsets
  CopyTexture,   // a texture copy
  Immediate,     // an immediate-mode draw (GL.Begin .. GL.End)
  MeshNow,       // a mesh drawn at once with the current pass (source: the mesh's name)
  Mesh,          // a queued mesh draw a camera rendered (source: the mesh; camera, matrix, layer)
  MeshInstanced, // a queued instanced draw a camera rendered (as Mesh, with the instance count)
};
const char* RenderPassKindName(RenderPassKind kind);

struct RenderRecord {
  int frame = 0;
  RenderPassKind kind = RenderPassKind::Blit;
  std::string source;  // texture names, empty for none; the screen is "BackBuffer"
  int sourceId = 0;
  std::string destination;
  int destinationId = 0;
  std::string shader;
  int pass = -1;
  std::vector<std::string> keywords;
  std::shared_ptr<const PropertySnapshot> properties;  // null for plain passes
  std::vector<Vector2> taps;
  int mode = 0;  // GL mode of an immediate draw
  int instances = 0;  // of a queued mesh draw: 1, or an instanced draw's count
  std::vector<Vector3> vertices;  // of an immediate draw other than LINES
  std::vector<Vector2> uvs;
  long long firstLine = 0;  // of an immediate LINES draw: its lines, read by GL::LinesOf(record)
  int lineCount = 0;
  int clearFlags = 0;
  Color clearColor;
  std::string commandBuffer;  // the command buffer that issued the pass, empty for none
  std::string sourceBuffer;   // of a command buffer's blit: "Color" or "Depth"
  Matrix4x4 matrix;           // of a queued mesh draw: its placement
  int layer = 0;              // of a queued mesh draw
  std::string camera;         // of a queued mesh draw: the camera object's name
  int vertexCount = 0;        // of a queued mesh draw: the mesh's vertices and indices (every sub-mesh)
  int indexCount = 0;
};

class RenderLog {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;

  static void Append(RenderRecord&& record);
  static std::size_t size();
  // The newest record, or null.
  static const RenderRecord* last();
  // The records appended since `mark` (a value of appended()) that are still kept.
  static std::vector<const RenderRecord*> Since(long long mark);
  // Records appended in this process, dropped ones included.
  static long long appended();
  static std::size_t capacity();
  static void set_capacity(std::size_t capacity);
  static void Clear();
};

}  // namespace engine
