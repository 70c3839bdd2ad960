#pragma once
// The base of everything a canvas draws: colour, material, raycast target, the mesh it fills
// and the draw state a canvas renderer would keep (depth, cull flag, clip rectangle).
//
// A graphic is drawn by the nearest running canvas on its object or above; while it runs, it
// is in that canvas's list, and the canvas pass gives it its depth (its draw index inside the
// canvas, -1 while it is not drawn). Changing what it looks like marks it for a rebuild (mesh or
// material) at the next canvas pass. Its material for rendering is its material passed through
// every material modifier on its object (masks), kept until its material is marked again.
//
// The raycast-location filters: a hit at a screen point counts when no running filter on the
// graphic's object, or above it up to the first canvas that overrides the sorting (or the
// root), refuses the point.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Texture.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Camera;
class Canvas;
class Mesh;

// The bounds of world corners in the root canvas's local space (world x and y without one).
Rect CanvasSpaceRect(const std::array<Vector3, 4>& worldCorners, const Canvas* rootCanvas);

class Graphic : public UIBehaviour {
 public:
  ~Graphic() override;

  Color color() const { return mColor; }
  void set_color(Color c);
  bool raycastTarget() const { return mRaycastTarget; }
  void set_raycastTarget(bool on) { mRaycastTarget = on; }

  // Its own material, or the canvas's default one.
  virtual const std::shared_ptr<Material>& material() const;
  virtual void set_material(std::shared_ptr<Material> material);
  // The material it is drawn with (modifiers applied), as of its last rebuild.
  Material* materialForRendering() const { return mRenderMaterial ? mRenderMaterial.get() : material().get(); }
  // The texture it draws: the white texture unless a graphic says otherwise.
  virtual Texture* mainTexture() const;

  // The nearest running canvas on its object or above.
  Canvas* canvas() const;
  // Its draw index in its canvas in the last canvas pass; -1 while not drawn.
  int depth() const { return mDepth; }
  // Whether a rectangle mask culls it (it is then not drawn and not hit).
  bool cull() const { return mCull; }
  // The clip rectangle (canvas space) its mask gives, if any.
  bool hasClipRect() const { return mHasClipRect; }
  const Rect& clipRect() const { return mClipRect; }
  // Its rectangle in its root canvas's space, kept while nothing moves.
  const Rect& canvasRect() const;
  const VertexHelper& mesh() const { return mMesh; }
  int vertexCount() const { return mMesh.currentVertCount(); }

  void SetAllDirty();
  // Mark the mesh or the material for the next rebuild; a graphic that draws nothing may
  // refuse.
  virtual void SetVerticesDirty();
  virtual void SetMaterialDirty();
  bool verticesDirty() const { return mVertsDirty; }
  bool materialDirty() const { return mMaterialDirty; }
  // Fills the mesh and the material for rendering when marked (the canvas pass calls it).
  void Rebuild();

  // Whether a hit at the screen point counts (the raycast-location filters, see above).
  virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera);
  // The rectangle of its rect transform (pixel snapping is not done here).
  Rect GetPixelAdjustedRect() const;

  // ---- The canvas renderer's state, set by the canvas pass, the masks and the canvases.
  void set_depth(int depth) { mDepth = depth; }
  void SetCull(bool cull) { mCull = cull; }
  void EnableRectClipping(const Rect& clipRect) {
    mHasClipRect = true;
    mClipRect = clipRect;
  }
  void DisableRectClipping() { mHasClipRect = false; }
  // The canvas whose list holds it (set by the canvas), or null.
  Canvas* drawCanvas() const { return mDrawCanvas; }
  void set_drawCanvas(Canvas* c) { mDrawCanvas = c; }
  // The geometry a graphic that builds its own mesh hands the canvas renderer: every sub-mesh's
  // triangles of `mesh`, white and (0, 0) where it has no colours or texture coordinates. It is
  // drawn until the graphic fills its mesh again. The texture, while set and alive, is drawn in
  // place of mainTexture().
  void SetCanvasMesh(const Mesh& mesh);
  void SetCanvasTexture(Texture* texture) { mCanvasTexture = texture; }
  Texture* canvasTexture() const;
  // Its world corners, kept while nothing moves.
  const std::array<Vector3, 4>& worldCorners() const;

  // The white texture graphics draw without one.
  static const std::shared_ptr<Texture>& whiteTexture();

 protected:
  virtual void OnPopulateMesh(VertexHelper& vh);
  virtual void UpdateGeometry();
  virtual void UpdateMaterial();
  // Which of the toolkit's mesh paths fills the mesh; here both fill the same mesh.
  bool useLegacyMeshGeneration = true;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformParentChanged() override;
  void OnCanvasHierarchyChanged() override;
  void Awake() override;

  void LeaveCanvas();
  // Copies colour, raycast target, material and the enabled switch (for Clone).
  void CopyGraphicState(Graphic& to) const;

 private:
  friend class CanvasUpdateRegistry;
  Color mColor = Color::white();
  bool mRaycastTarget = true;
  std::shared_ptr<Material> mMaterial;
  std::shared_ptr<Material> mRenderMaterial;
  VertexHelper mMesh;
  bool mVertsDirty = true;
  bool mMaterialDirty = true;
  bool mQueued = false;
  int mDepth = -1;
  bool mCull = false;
  bool mHasClipRect = false;
  Rect mClipRect;
  mutable Rect mCanvasRect;
  mutable std::uint64_t mCanvasRectVersion = 0;
  Canvas* mDrawCanvas = nullptr;
  Ref<Texture> mCanvasTexture;
  mutable Canvas* mCanvas = nullptr;
  mutable std::uint64_t mCanvasVersion = 0;
  mutable std::array<Vector3, 4> mWorldCorners{};
  mutable std::uint64_t mCornersVersion = 0;
};

}  // namespace engine
