#pragma once
// XUIRectMask2D: the rectangle mask extended for lists and effects. It pushes its clip
// rectangle onto the graphics below it at once (so items a list draws are clipped from their
// first frame), and clips renderers that are no UI graphics (particles, meshes, sprites) by
// giving them copies of their materials with one of the alpha-clip keywords on: a rectangle, a
// 360-degree sector or a circle, in world space or in the sprite's texture space. Renderers get
// the intersection of every enclosing mask, graphics only this mask's own rectangle. The
// copies are made once per renderer and material name; a new border only rewrites their clip
// values. Main thread only.

#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/RectMask2D.h"
#include "render/XRenderMatsMgr.h"

class XUIScrollRect;

class XUIRectMask2D : public engine::RectMask2D {
 public:
  enum class MaskMethod { Rect = 0, Radial360_World = 1, Radial360_UV = 2, RadialCircle_World = 3, RadialCircle_UV = 4 };

  engine::Ref<XUIScrollRect> uiScrollRect;
  bool IsUpdateBorder = false;
  // The masks that clip this one (itself first), found on each computation.
  std::vector<engine::Ref<engine::RectMask2D>> m_Clippers;
  engine::Vector4 uiClipWorldRadial;
  engine::Vector4 uiClipWorldRect;
  engine::Rect uiClipCanvasRect;
  MaskMethod maskMethod = MaskMethod::Rect;
  float maskAmount = 1;
  bool maskClockwise = false;
  int maskRotate = 0;
  float radialCenterX = 0.5f;
  float radialCenterY = 0.5f;
  float radialRadius = 1;

  // The shader keyword of a method; null for a value outside the five.
  static const char* Keyword(MaskMethod method);

  void ApplyRectMask(bool bCalcRect = true, bool bEnable = true);
  // The clip rectangle on (or off) every maskable graphic of the object and below, inactive
  // ones included.
  void ApplyRectMaskToGameObject(engine::GameObject* go, bool bEnable = true);
  // Clip-capable copies of the materials of every renderer below the transform (or, off, every
  // changed renderer's own materials back).
  void ApplyRectMaskToTrans(engine::Transform* trans, bool bEnable = true);
  void UpdateMaskBorder();

  XRenderMatsMgr* renderMatsMgr() const { return _maskRenderMatsMgr.get(); }
  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CalcClipRect();
  void UpdateRenderMats(engine::Transform* trans, bool bEnable);
  void Configure(engine::Material& mat, engine::Renderer& renderer) const;
  void Attach(bool on);
  XRenderMatsMgr& Mats();

  std::unique_ptr<XRenderMatsMgr> _maskRenderMatsMgr;
  bool mStarted = false;
};
