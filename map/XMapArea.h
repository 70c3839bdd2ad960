#pragma once
// Territory meshes on the world map: the shader cuts and outlines the territory from the values
// these components put into the renderer's property block (its world rectangle, border widths
// and alphas, rectangle lists). XMapArea draws the default quad it builds; XMapAreaClip colours
// the mesh its object's filter holds and hands over one clip list. Main thread only; both expect
// a mesh filter and a mesh renderer on their object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/ShaderProperties.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Vector.h"

class XMapAreaMesh {
 public:
  // The unit quad in the xz plane: (-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 0, 0.5), (-0.5, 0, 0.5),
  // coordinates (0, 0), (0, 1), (1, 1), (1, 0), triangles 0-2-1 and 0-3-2.
  static std::shared_ptr<engine::Mesh> CreateQuad(const std::string& name, bool recalculateNormals);
  // Every vertex of the mesh takes the colour (a new list of the vertex count).
  static void Colour(engine::Mesh& mesh, engine::Color color);
};

class XMapArea : public engine::MonoBehaviour {
 public:
  static constexpr const char* kMeshName = "XMapAreaMesh";
  static constexpr int areaVecCountMax = 16;

  engine::Color areaColor = engine::Color::white();
  int32_t areaPriority = 0;  // stored only
  float areaBorderWidth = 0.1f;
  float areaBorderAlpha = 0.5f;
  float areaBorderLineWidth = 0.005f;
  float areaBorderLineAlpha = 0.88f;
  engine::Vector4 areaWorldRect;
  int32_t areaOtherOldCount = 0;
  std::vector<engine::Vector4> areaOtherOld;
  int32_t areaMyOldCount = 0;
  std::vector<engine::Vector4> areaMyOld;
  int32_t areaMyNewCount = 0;
  std::vector<engine::Vector4> areaMyNew;
  bool drawMapAreaOnce = false;  // inspector only
  uint8_t _button1 = 0;          // inspector only

  // Fills the three lists with 16 zero vectors while areaOtherOld is empty (only that list is
  // tested, and none is ever cut), builds the default quad on the first draw (replacing the
  // filter's mesh), colours it and writes the block onto the renderer.
  void DrawMapArea();
  // Destroys the quad and draws a fresh one.
  void RebuildAreaMesh();
  void SetMapAreaArgs(engine::Color inColor, int inPriority);

  engine::Mesh* areaMesh() const { return mMesh.get(); }
  const engine::MaterialPropertyBlock* propertyBlock() const { return mBlock.get(); }

 protected:
  // A copy takes the settings and lists; it builds its own quad and block when it draws.
  std::shared_ptr<engine::Component> Clone() const override;
  void Start() override { DrawMapArea(); }
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Mesh> mMesh;
  engine::Ref<engine::MeshRenderer> mRenderer;
  std::unique_ptr<engine::MaterialPropertyBlock> mBlock;
  // _BorderWidth, _BorderAlpha, _BorderLineWidth, _BorderLineAlpha, _world_rect, then count and
  // list of the other's old, my old and my new areas; -1 until resolved.
  int32_t mIds[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class XMapAreaClip : public engine::MonoBehaviour {
 public:
  static constexpr int areaVecCountMax = 16;

  engine::Color areaColor = engine::Color::white();
  engine::Vector4 areaWorldRect;
  int32_t areaClipCount = 0;
  std::vector<engine::Vector4> areaClip;
  bool drawMapAreaOnce = false;  // inspector only
  uint8_t _button1 = 0;          // inspector only

  // Nothing here calls it: whoever shows the clip area does.
  void DrawMapArea();
  void SetMapAreaArgs(engine::Color inColor) { areaColor = inColor; }

  const engine::MaterialPropertyBlock* propertyBlock() const { return mBlock.get(); }

 protected:
  // A copy takes the settings and the clip list; its block is its own.
  std::shared_ptr<engine::Component> Clone() const override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::MeshRenderer> mRenderer;
  std::unique_ptr<engine::MaterialPropertyBlock> mBlock;
  int32_t mIds[3] = {-1, -1, -1};  // _world_rect, _world_clip_count, _world_clip
};
