#pragma once
// Immediate-mode drawing into the active render target (none: the screen): a matrix stack, the
// pass a material made current (Material::SetPass), and vertices with texture coordinates
// between Begin and End. End records the draw (RenderPassKind::Immediate with its vertices and
// coordinates); a QUADS draw puts the material's "_MainTex" through the pass into the target,
// as a full-screen quad does (a shader kernel runs, any other pass hands the picture on).
// Main thread only.

#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

class Material;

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
  static void Vertex3(float x, float y, float z);
  static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
  static void End();
  // Fills the active target with the colour when clearColor (depth is not kept here).
  static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);

  // The material and pass that Material::SetPass made current.
  static void SetPassMaterial(Material* material, int pass);
  // That material (null when none or destroyed) and its pass.
  static Material* PassMaterial(int* pass = nullptr);

 private:
  friend class World;
  static void Reset();
};

}  // namespace engine
