#pragma once
// Immediate-mode drawing into the active render target (none: the screen): a matrix stack, the
// pass a material made current (Material::SetPass), and vertices with texture coordinates
// between Begin and End. End records the draw (RenderPassKind::Immediate with its vertices and
// coordinates); a QUADS draw puts the material's "_MainTex" through the pass into the target,
// as a full-screen quad does (a shader kernel runs, any other pass hands the picture on).
// A LINES draw also keeps each line (the camera rendering, or none, the frame, the pass's
// material and pass, the colour, the end points) in a bounded list of the latest
// kMaxDrawRecords lines. Main thread only.

#include <deque>
#include <vector>

#include "engine/Color.h"
#include "engine/DebugDraw.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

class Material;

struct GLLineRecord {
  int frame = 0;
  int cameraId = 0;    // the camera rendering when the line was drawn, 0 for none
  int materialId = 0;  // of the pass's material, 0 for none
  int pass = 0;
  engine::Color color;
  Vector3 start;
  Vector3 end;
};

class GL {
 public:
  static constexpr int LINES = 1;
  static constexpr int TRIANGLES = 4;
  static constexpr int QUADS = 7;

  static void PushMatrix();
  // Without a pushed pair: an error in the log, nothing changes.
  static void PopMatrix();
  // An orthographic projection over the unit square (0..1 in x and y), identity model-view.
  static void LoadOrtho();
  static void LoadIdentity();
  static void LoadProjectionMatrix(const Matrix4x4& m);
  static void MultMatrix(const Matrix4x4& m);
  static const Matrix4x4& modelview();
  static const Matrix4x4& projection();

  static void Begin(int mode);
  static void TexCoord2(float x, float y);
  // The colour of the vertices that follow (white after Begin).
  static void Color(engine::Color c);
  static void Vertex3(float x, float y, float z);
  static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
  static void End();
  // Fills the active target with the colour when clearColor (depth is not kept here).
  static void Clear(bool clearDepth, bool clearColor, engine::Color backgroundColor);

  // The lines of LINES draws, oldest first.
  static const std::deque<GLLineRecord>& DrawnLines();
  // The lines one camera drew in one frame.
  static std::vector<GLLineRecord> LinesOf(int cameraId, int frame);
  static void ClearDrawnLines();

  // The material and pass that Material::SetPass made current.
  static void SetPassMaterial(Material* material, int pass);
  // That material (null when none or destroyed) and its pass.
  static Material* PassMaterial(int* pass = nullptr);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
