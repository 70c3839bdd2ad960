/*
 * Keeps a graphic's mesh and its material for rendering up to date on demand: changes set a dirty
 * flag and queue the graphic with CanvasUpdateRegistry, and Rebuild later does only the marked
 * work. The canvas, the world corners and the canvas rectangle are caches stamped with Transform's
 * global counters, recomputed at the first read after a counter has moved. The link to the drawing
 * canvas is a raw pointer on this side, so disabling, reparenting and destruction each cut it
 * through ForgetGraphic.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/UIInterfaces.h"

namespace engine {

// The canvas's list and the rebuild queue refer to this object by plain pointer, so both must drop
// it before it is gone.
Graphic::~Graphic() {
  if (mDrawCanvas) mDrawCanvas->ForgetGraphic(this);
  CanvasUpdateRegistry::Forget(this);
}

// Built once, at the first call, and shared by all graphics; the static keeps it alive until the
// program ends.
const std::shared_ptr<Texture>& Graphic::whiteTexture() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = Texture2D::Create(4, 4);
    t->set_name("UIWhite");
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) t->SetPixel(x, y, Color::white());
    t->Apply();
    return std::static_pointer_cast<Texture>(t);
  }();
  return white;
}

// The colour is written into the vertices, so a change needs a new mesh but no new material.
// Setting the same colour queues nothing.
void Graphic::set_color(Color c) {
  if (mColor == c) return;
  mColor = c;
  SetVerticesDirty();
}

const std::shared_ptr<Material>& Graphic::material() const {
  return mMaterial ? mMaterial : Canvas::GetDefaultCanvasMaterial();
}

void Graphic::set_material(std::shared_ptr<Material> material) {
  if (mMaterial == material) return;
  mMaterial = std::move(material);
  SetMaterialDirty();
}

Texture* Graphic::mainTexture() const {
  if (Texture* t = material() ? material()->mainTexture() : nullptr) return t;
  return whiteTexture().get();
}

// There are three paths. With the same index and attribute stamps, only positions are replaced;
// with the same indices alone, or if ReplacePositions returns false, all vertex data is replaced
// and the triangles stay; with new indices, everything is filled again. The stamps are stored
// after the copy they describe.
void Graphic::SetCanvasMesh(const Mesh& source) {
  // What the device holds: readable or not. What was copied from the same lists before (the
  // mesh's stamps name them) stays: triangles, colours and coordinates are copied only when
  // they changed.
  const std::uint64_t indices = source.DeviceIndexStamp();
  const VertexHelper::AttributeSource attributes{source.DeviceColorStamp(), source.DeviceUvStamp()};
  const std::vector<Vector3>& positions = source.DeviceVertices();
  if (mMesh.indexSource() == indices) {
    if (mMesh.attributeSource() == attributes && mMesh.ReplacePositions(positions)) return;
    mMesh.ReplaceVertices(positions, source.DeviceColors(), source.DeviceUv());
  } else {
    mMesh.SetVertices(positions, source.DeviceColors(), source.DeviceUv());
    // Rounds down to whole triangles: a sub-mesh of 8 indices adds 6.
    for (const std::vector<int>& sub : source.DeviceSubMeshes())
      mMesh.AddIndices(std::span<const int>(sub.data(), sub.size() / 3 * 3));
    mMesh.set_indexSource(indices);
  }
  mMesh.set_attributeSource(attributes);
}

Texture* Graphic::canvasTexture() const {
  if (Texture* t = mCanvasTexture.Get()) return t;
  return mainTexture();
}

// Walks from the graphic's own object to the root and stops at the first running canvas. The
// version is stored even when none is found, so a failed search is not repeated until the
// hierarchy changes.
Canvas* Graphic::canvas() const {
  if (mCanvasVersion != Transform::hierarchyVersion()) {
    mCanvas = nullptr;
    for (const GameObject* go = gameObject(); go && !mCanvas; go = go->parentObject()) {
      go->VisitComponents([this](Component* c) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (canvas && canvas->isActiveAndEnabled()) mCanvas = canvas;
        return mCanvas == nullptr;
      });
    }
    mCanvasVersion = Transform::hierarchyVersion();
  }
  return mCanvas;
}

// Without a rect transform all four corners are zero.
const std::array<Vector3, 4>& Graphic::worldCorners() const {
  if (mCornersVersion != Transform::placementVersion()) {
    if (const RectTransform* r = rectTransform()) {
      r->GetWorldCorners(mWorldCorners);
    } else {
      mWorldCorners = {};
    }
    mCornersVersion = Transform::placementVersion();
  }
  return mWorldCorners;
}

// The bounds start inverted, so the first corner sets both ends. A rotated rectangle gets its
// enclosing box: a unit square turned by 45 degrees gives about 1.41 by 1.41. Depth is dropped.
Rect CanvasSpaceRect(const std::array<Vector3, 4>& corners, const Canvas* root) {
  const Transform* t = root ? root->transform() : nullptr;
  Vector2 lo(Mathf::Infinity, Mathf::Infinity), hi(-Mathf::Infinity, -Mathf::Infinity);
  const Matrix4x4 toCanvas = t ? t->worldToLocalMatrix() : Matrix4x4::identity();
  for (const Vector3& c : corners) {
    const Vector3 p = toCanvas.MultiplyPoint3x4(c);
    lo = Vector2::Min(lo, {p.x, p.y});
    hi = Vector2::Max(hi, {p.x, p.y});
  }
  return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

const Rect& Graphic::canvasRect() const {
  // Placement covers the hierarchy too: any change of either moves the counter.
  if (mCanvasRectVersion != Transform::placementVersion()) {
    const Canvas* c = canvas();
    mCanvasRect = CanvasSpaceRect(worldCorners(), c ? c->rootCanvas() : nullptr);
    mCanvasRectVersion = Transform::placementVersion();
  }
  return mCanvasRect;
}

Rect Graphic::GetPixelAdjustedRect() const {
  const RectTransform* r = rectTransform();
  return r ? r->rect() : Rect();
}

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetMaterialDirty();
}

// The flag is set even while inactive, and only the queueing is skipped; OnEnable marks everything
// again and queues it then.
void Graphic::SetVerticesDirty() {
  mVertsDirty = true;
  if (IsActive()) CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

void Graphic::SetMaterialDirty() {
  mMaterialDirty = true;
  if (IsActive()) CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

// An inactive graphic keeps its marks. Each flag is cleared after its step, so a mark set while
// that step runs is cleared with it.
void Graphic::Rebuild() {
  if (!IsActive()) return;
  if (mVertsDirty) {
    UpdateGeometry();
    mVertsDirty = false;
  }
  if (mMaterialDirty) {
    UpdateMaterial();
    mMaterialDirty = false;
  }
}

// The old mesh goes first, so a graphic with no rect transform or a negative size ends up empty. A
// size of exactly zero is still populated.
void Graphic::UpdateGeometry() {
  mMesh.Clear();
  if (rectTransform() && GetPixelAdjustedRect().width >= 0 && GetPixelAdjustedRect().height >= 0)
    OnPopulateMesh(mMesh);
}

// Each modifier receives the result of the one before it, in component order, so that order can
// change the outcome. Disabled behaviours are left out.
void Graphic::UpdateMaterial() {
  std::shared_ptr<Material> current = material();
  GameObject* go = gameObject();
  if (!go) return;
  // Modifiers may themselves look at the object: the list is taken first.
  std::vector<IMaterialModifier*> modifiers;
  go->VisitComponents([&modifiers](Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    if (auto* m = dynamic_cast<IMaterialModifier*>(c); m && (!b || b->enabled())) modifiers.push_back(m);
    return true;
  });
  for (IMaterialModifier* m : modifiers) current = m->GetModifiedMaterial(current);
  // Null stands for "unmodified": materialForRendering then asks material() each time and follows
  // the current default.
  mRenderMaterial = current == material() ? nullptr : current;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  vh.AddQuad({r.x, r.y}, {r.x + r.width, r.y + r.height}, mColor, {0, 0}, {1, 1});
}

// The first refusal ends the walk with no hit. A canvas that overrides sorting stops the climb
// only after its own object's components have been visited, so filters beside it still count.
bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) {
  if (!isActiveAndEnabled()) return false;
  for (GameObject* go = gameObject(); go;) {
    bool continueTraversal = true;
    bool valid = true;
    go->VisitComponents([&](Component* c) {
      if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->overrideSorting()) continueTraversal = false;
      if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c)) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if ((!b || b->enabled()) && !filter->IsRaycastLocationValid(screenPoint, eventCamera)) valid = false;
      }
      return valid;
    });
    if (!valid) return false;
    go = continueTraversal ? go->parentObject() : nullptr;
  }
  return true;
}

void Graphic::Awake() { RectTransform::Require(gameObject()); }

// The canvas draw lists have to be told as well, since a rebuild alone would not put the graphic
// into one.
void Graphic::OnEnable() {
  Canvas::DrawListsChanged();
  SetAllDirty();
}

void Graphic::OnDisable() {
  LeaveCanvas();
  Canvas::DrawListsChanged();
  CanvasUpdateRegistry::Forget(this);
}

void Graphic::OnDestroy() { LeaveCanvas(); }

// A depth of -1 also keeps GraphicRaycaster from hitting the graphic until a canvas pass numbers
// it again.
void Graphic::LeaveCanvas() {
  if (mDrawCanvas) mDrawCanvas->ForgetGraphic(this);
  mDrawCanvas = nullptr;
  mDepth = -1;
}

// Writes the fields directly, with no dirty marks: a new graphic already starts with both flags
// set.
void Graphic::CopyGraphicState(Graphic& to) const {
  to.mColor = mColor;
  to.mRaycastTarget = mRaycastTarget;
  to.mMaterial = mMaterial;
  to.set_enabled(enabled());
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

// The nearest canvas and the filters above may now be others, so the old canvas is left at once
// rather than at the next pass.
void Graphic::OnTransformParentChanged() {
  LeaveCanvas();
  SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged() { LeaveCanvas(); }

}  // namespace engine
