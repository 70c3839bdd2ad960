/*
 * Computes a clip area from this mask and its enclosing ones, then applies it along two paths:
 * maskable graphics receive the canvas rectangle directly, while renderers receive material copies
 * holding the clip values. ApplyRectMask drives both, and the copies and the original materials
 * are tracked by a manager made on first need. Start and later enablings turn the clipping on;
 * disabling and destroying hand the original materials back before the base class winds down.
 * CalcClipRect has to run before the values are used, so turning off can skip it and reuse the
 * last result.
 */
#include "ui/XUIRectMask2D.h"

#include <algorithm>
#include <array>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/MaskUtilities.h"
#include "engine/ui/MaskableGraphic.h"
#include "render/XShaderUtility.h"
#include "ui/XUIScrollRect.h"

using engine::Vector4;

namespace {

// Writes nothing when the lookup yields no property for this keyword and field, so callers need no
// check of their own.
void SetField(engine::Material& mat, const char* keyword, const char* field, Vector4 value) {
  if (auto prop = XShaderUtility::FieldAlphaClip(keyword, field)) mat.SetVector(*prop, value);
}
void SetField(engine::Material& mat, const char* keyword, const char* field, float value) {
  if (auto prop = XShaderUtility::FieldAlphaClip(keyword, field)) mat.SetFloat(*prop, value);
}

}  // namespace

const char* XUIRectMask2D::Keyword(MaskMethod method) {
  switch (method) {
    case MaskMethod::Rect:
      return "XALPHACLIP_RECT";
    case MaskMethod::Radial360_World:
      return "XWORLDCLIP_RADIAL360";
    case MaskMethod::Radial360_UV:
      return "XUVCLIP_RADIAL360";
    case MaskMethod::RadialCircle_World:
      return "XWORLDCLIP_RADIAL_CIRCLE";
    case MaskMethod::RadialCircle_UV:
      return "XUVCLIP_RADIAL_CIRCLE";
  }
  return nullptr;
}

// Made only when a copy is really needed. The paths that turn clipping off test the pointer
// instead, so they never create a manager just to restore nothing.
XRenderMatsMgr& XUIRectMask2D::Mats() {
  if (!_maskRenderMatsMgr) _maskRenderMatsMgr = std::make_unique<XRenderMatsMgr>(this);
  return *_maskRenderMatsMgr;
}

// Narrows the own box by each enclosing mask. An own box of x 0 to 100, y 0 to 50 inside a mask of
// x 20 to 200, y 10 to 40 gives the rectangle (20, 10, 100, 40). Corners 0 and 2 are read as the
// low and high ends, so the result is an axis-aligned box.
void XUIRectMask2D::CalcClipRect() {
  std::vector<engine::RectMask2D*> masks;
  engine::MaskUtilities::GetRectMasksForClip(this, masks);
  m_Clippers.clear();
  for (auto* m : masks) m_Clippers.emplace_back(m);

  std::array<engine::Vector3, 4> corners;
  auto* own = engine::RectTransform::Of(gameObject());
  // Without a rectangle the clip values of the previous computation stay, although the clipper
  // list is already new.
  if (!own) return;
  own->GetWorldCorners(corners);
  float minX = corners[0].x, minY = corners[0].y, maxX = corners[2].x, maxY = corners[2].y;
  for (auto* m : masks) {
    auto* rect = engine::RectTransform::Of(m->gameObject());
    if (!rect || m == this) continue;
    rect->GetWorldCorners(corners);
    minX = std::max(minX, corners[0].x);
    minY = std::max(minY, corners[0].y);
    maxX = std::min(maxX, corners[2].x);
    maxY = std::min(maxY, corners[2].y);
  }
  uiClipWorldRect = Vector4(minX, minY, maxX, maxY);
  const float w = maxX - minX, h = maxY - minY;
  // Centre, then half the longer side as radius: the box (20, 10, 100, 40) is 80 by 30, which
  // gives (60, 25, 40).
  uiClipWorldRadial = Vector4((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, std::max(w, h) / 2, 0);
  uiClipCanvasRect = canvasRect();
}

void XUIRectMask2D::ApplyRectMask(bool bCalcRect, bool bEnable) {
  if (bCalcRect) CalcClipRect();
  ApplyRectMaskToGameObject(gameObject(), bEnable);
  ApplyRectMaskToTrans(transform(), bEnable);
}

void XUIRectMask2D::ApplyRectMaskToGameObject(engine::GameObject* go, bool bEnable) {
  if (!engine::IsAlive(go)) return;
  for (auto* graphic : go->GetComponentsInChildren<engine::MaskableGraphic>(true))
    graphic->SetClipRect(uiClipCanvasRect, bEnable);
}

void XUIRectMask2D::ApplyRectMaskToTrans(engine::Transform* trans, bool bEnable) { UpdateRenderMats(trans, bEnable); }

void XUIRectMask2D::UpdateMaskBorder() {
  if (IsUpdateBorder && gameObject()->activeInHierarchy()) ApplyRectMask(true, true);
}

// Turning off ignores the transform and restores through the manager. Turning on builds one full
// material list per renderer, with copies in the slots whose shader supports the current method's
// keyword.
void XUIRectMask2D::UpdateRenderMats(engine::Transform* trans, bool bEnable) {
  if (!bEnable) {
    if (_maskRenderMatsMgr) _maskRenderMatsMgr->RecoverRenderMats(nullptr);
    return;
  }
  if (!engine::IsAlive(trans) || !trans->gameObject()) return;
  const char* keyword = Keyword(maskMethod);
  if (!keyword) return;
  for (auto* renderer : trans->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
    auto list = std::make_shared<XRenderMatsInfo::MaterialList>();
    bool replaced = false;
    // The renderer's own materials: those remembered by an earlier swap, else its current ones.
    auto info = _maskRenderMatsMgr ? _maskRenderMatsMgr->FindRenderMatsInfo(renderer) : nullptr;
    // Starting from the remembered originals keeps a repeated call from treating its own earlier
    // copies as the source and copying them again.
    const auto& own = info && info->matOlds ? *info->matOlds : renderer->sharedMaterials();
    for (const auto& mat : own) {
      if (!mat || !XShaderUtility::IsAlphaClipExist(mat.get(), keyword)) {
        // Unsupported and null materials are passed through, so that every material keeps its slot
        // in the list.
        list->push_back(mat);
        continue;
      }
      std::shared_ptr<engine::Material> copy;
      if (engine::Material* made = Mats().FindRenderNewMat(renderer, mat->name()))
        copy = std::static_pointer_cast<engine::Material>(made->shared_from_this());
      if (!copy) {
        copy = engine::Material::CreateCopy(*mat);
        // The lookup above goes by the original's name, so the copy must carry the same name to be
        // found and reused next time.
        copy->set_name(mat->name());
        copy->set_hideFlags(engine::HideFlags::HideAndDontSave);
      }
      // Reused copies are configured too; this is how a moved border or a changed method reaches
      // them.
      Configure(*copy, *renderer);
      list->push_back(copy);
      replaced = true;
    }
    // A renderer in which no slot was replaced is left out of the manager and keeps the materials
    // it has.
    if (replaced) Mats().SetRenderNewMats(renderer, list);
  }
}

void XUIRectMask2D::Configure(engine::Material& mat, engine::Renderer& renderer) const {
  const char* keyword = Keyword(maskMethod);
  // A reused copy may still have the keyword of an earlier method on, so the old clipping goes off
  // before the current one is enabled.
  XShaderUtility::DisableAlphaClip(&mat);
  if (XShaderUtility::EnableAlphaClip(&mat, keyword) < 0) return;
  const Vector4 uvCircle(radialCenterX, radialCenterY, radialRadius, 0);
  const bool uvSpace = maskMethod == MaskMethod::Radial360_UV || maskMethod == MaskMethod::RadialCircle_UV;
  switch (maskMethod) {
    case MaskMethod::Rect:
      SetField(mat, keyword, "vector", uiClipWorldRect);
      break;
    case MaskMethod::Radial360_World:
    case MaskMethod::Radial360_UV:
      SetField(mat, keyword, "amount", maskAmount);
      SetField(mat, keyword, "clockwise", maskClockwise ? 1.0f : -1.0f);
      SetField(mat, keyword, "rotate", static_cast<float>(maskRotate));
      // The world variant takes the computed centre and radius, the texture variant the configured
      // ones.
      SetField(mat, keyword, "vector", maskMethod == MaskMethod::Radial360_World ? uiClipWorldRadial : uvCircle);
      break;
    case MaskMethod::RadialCircle_World:
      SetField(mat, keyword, "vector", uiClipWorldRadial);
      break;
    case MaskMethod::RadialCircle_UV:
      SetField(mat, keyword, "vector", uvCircle);
      break;
  }
  if (!uvSpace) return;
  // The sprite's place in its atlas, for a sprite packed whole (a tight one has no rectangle).
  auto* sr = dynamic_cast<engine::SpriteRenderer*>(&renderer);
  engine::Sprite* sprite = sr ? sr->sprite() : nullptr;
  if (!sprite || !sprite->packed() || sprite->packingMode() == engine::SpritePackingMode::Tight) return;
  const engine::Rect tex = sprite->textureRect(), own = sprite->rect();
  SetField(mat, keyword, "uvRect", sprite->outerUV());
  // The share of the sprite's own rectangle that its packed texture covers: 30 wide out of 40
  // gives 0.75. An empty side gives 0 instead of a division by zero.
  SetField(mat, keyword, "uvScale",
           Vector4(own.width > 0 ? tex.width / own.width : 0, own.height > 0 ? tex.height / own.height : 0, 0, 0));
}

// Links mask and scroll list in both directions. Detaching clears only the list's side; the
// reference kept here lets OnDestroy detach again after OnDisable.
void XUIRectMask2D::Attach(bool on) {
  if (on) {
    if (auto* list = GetComponent<XUIScrollRect>()) {
      uiScrollRect = engine::Ref<XUIScrollRect>(list);
      list->uiRectMask2D = engine::Ref<engine::RectMask2D>(this);
    }
  } else if (XUIScrollRect* list = uiScrollRect.Get()) {
    list->uiRectMask2D = {};
  }
}

void XUIRectMask2D::Start() {
  RectMask2D::Start();
  mStarted = true;
  Attach(true);
  ApplyRectMask(true, true);
}

void XUIRectMask2D::OnEnable() {
  RectMask2D::OnEnable();
  // the first enabling comes before Start, which applies the mask itself
  if (!mStarted) return;
  Attach(true);
  ApplyRectMask(true, true);
}

void XUIRectMask2D::OnDisable() {
  Attach(false);
  if (_maskRenderMatsMgr) _maskRenderMatsMgr->RecoverRenderMats(nullptr);
  // No new computation: the last canvas rectangle is passed along with clipping switched off.
  ApplyRectMask(false, false);
  RectMask2D::OnDisable();
}

void XUIRectMask2D::OnDestroy() {
  m_Clippers.clear();
  Attach(false);
  if (_maskRenderMatsMgr) _maskRenderMatsMgr->ClearRenderMatsMgr(true);
  ApplyRectMask(false, false);
  RectMask2D::OnDestroy();
}

// Only the settings are copied. Clip values, the list link, the material manager and the started
// flag begin fresh, so the clone computes its own clip area and makes its own copies in its Start.
std::shared_ptr<engine::Component> XUIRectMask2D::Clone() const {
  auto c = std::make_shared<XUIRectMask2D>();
  c->IsUpdateBorder = IsUpdateBorder;
  c->maskMethod = maskMethod;
  c->maskAmount = maskAmount;
  c->maskClockwise = maskClockwise;
  c->maskRotate = maskRotate;
  c->radialCenterX = radialCenterX;
  c->radialCenterY = radialCenterY;
  c->radialRadius = radialRadius;
  return c;
}
