/*
 * Animates water by turning time into wrapped texture offsets and handing them to renderers
 * through property blocks, which leaves the shared materials unchanged. The river looks up its one
 * renderer when enabled and recomputes tiling and offsets in each Update; the water body fills a
 * renderer list at Start and sends one block to the whole list. Each component keeps a single
 * block for its lifetime, so values set at different moments, such as colour and offsets, travel
 * together and do not displace one another. The two depth components only copy, remap and look up
 * references.
 */
#include "render/XWaterMeta.h"

#include <cmath>

#include "core/XEngineVarient.h"
#include "engine/GameObject.h"
#include "render/XShaderUtility.h"

namespace {

// v wrapped into [0, 1) by the floored remainder.
float Wrap01(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = v - std::floor(v);
  // A tiny negative such as -1e-20 has floor -1, and subtracting that rounds to exactly 1.0, which
  // is sent back to 0. An ordinary -0.25 gives 0.75.
  return r >= 1.0 || r < 0.0 ? 0.0f : static_cast<float>(r);
}

void ApplySorting(engine::Renderer& r, XSortingLayer layer, int32_t order) {
  r.set_sortingLayerName(XEngineVarient::FindXSortingLayer(layer));
  r.set_sortingOrder(order);
}

}  // namespace

// ---- river ----

engine::MaterialPropertyBlock& XWaterRiverMeta::waterMatBlock() {
  if (!_waterMatBlock) _waterMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  return *_waterMatBlock;
}

void XWaterRiverMeta::AwakeInit() {
  // OnDisable clears the flag, so each enabling looks the renderer up again, while repeated calls
  // in between cost nothing.
  if (awakeInit) return;
  waterMeshRender = engine::Ref<engine::MeshRenderer>(gameObject()->GetComponent<engine::MeshRenderer>());
  awakeInit = true;
}

double XWaterRiverMeta::GetFakeShaderTimeX() { return engine::Time::timeSinceLevelLoadAsDouble() / 20.0; }

void XWaterRiverMeta::OnWaterUpdate(float) {
  const float s = waterNormalScale;
  _waterScale = {s, s, 0.4f * s, 0.45f * s};
  const double t = GetFakeShaderTimeX();
  for (int i = 0; i < 4; ++i) {
    // With scale and speed 1, 100 seconds give t = 5: the fourth component is about 5 * 0.45 =
    // 2.25, stored as 0.25. A value of 1.7 is stored as -0.3, a whole tile away from 0.7 and so
    // the same picture on a repeating texture.
    const double v = t * (static_cast<double>(_waterScale[i]) * static_cast<double>(waterNormalSpeed[i]));
    _waterOffset[i] = std::isfinite(v) ? static_cast<float>(std::remainder(v, 1.0)) : 0.0f;
  }
  UpdateWaterMatBlock();
}

void XWaterRiverMeta::UpdateWaterMatBlock() {
  engine::MeshRenderer* r = waterMeshRender.Get();
  if (!r) return;
  engine::MaterialPropertyBlock& block = waterMatBlock();
  block.Set(XShaderUtility::GetShaderPropId(mScaleId, "_WaterScale"), _waterScale);
  block.Set(XShaderUtility::GetShaderPropId(mOffsetId, "_WaterOffset"), _waterOffset);
  r->SetPropertyBlock(block);
}

void XWaterRiverMeta::UpdateWaterMeta() {
  engine::MeshRenderer* r = waterMeshRender.Get();
  if (!r) return;
  engine::MaterialPropertyBlock& block = waterMatBlock();
  // The colour stays in the block, so the per-frame updates resend it with the offsets.
  // OnWaterUpdate does not read waterColor, so a change to it needs this call.
  block.Set(XShaderUtility::GetShaderPropId(mColorId, "_WaterColor"), waterColor);
  r->SetPropertyBlock(block);
}

void XWaterRiverMeta::UpdateWaterSortingLayer() {
  engine::MeshRenderer* r = waterMeshRender.Get();
  if (r && waterSortingLayer != XSortingLayer::Undefined) ApplySorting(*r, waterSortingLayer, waterSortingOrderId);
}

void XWaterRiverMeta::OnDestroy() {
  if (_waterMatBlock) _waterMatBlock->Clear();
  _waterMatBlock.reset();
}

// Copies the authored fields only. The block, the renderer reference and the init flag start
// fresh, so the copy binds to its own renderer when enabled.
std::shared_ptr<engine::Component> XWaterRiverMeta::Clone() const {
  auto c = std::make_shared<XWaterRiverMeta>();
  c->waterColor = waterColor;
  c->waterNormalScale = waterNormalScale;
  c->waterNormalSpeed = waterNormalSpeed;
  c->waterSortingLayer = waterSortingLayer;
  c->waterSortingOrderId = waterSortingOrderId;
  c->set_enabled(enabled());
  return c;
}

// ---- water body ----

engine::MaterialPropertyBlock& XWaterUvMeta::waterMatBlock() {
  if (!_waterMatBlock) _waterMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  return *_waterMatBlock;
}

void XWaterUvMeta::set_waterHorizonColor(engine::Color c) {
  _waterHorizonColor = c;
  waterMatBlock().Set(XShaderUtility::GetShaderPropId(mHorizonId, "_HorizonColor"), c);
  UpdateRenderMatBlock();
}

void XWaterUvMeta::set_waterWaveScale(float s) {
  _waterWaveScale = s;
  waterMatBlock().Set(XShaderUtility::GetShaderPropId(mWaveScaleId, "_WaveScale"), s);
  UpdateRenderMatBlock();
}

void XWaterUvMeta::OnWaterMetaStart() {
  // The flag makes later calls return at once, and a list that already has entries is kept as it
  // is.
  if (waterIsInited) return;
  waterIsInited = true;
  waterMatBlock();
  if (waterMeshRenderList.empty())
    for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
      waterMeshRenderList.emplace_back(r);
}

void XWaterUvMeta::UpdateWaterSortingLayer() {
  if (waterSortingLayer == XSortingLayer::Undefined) return;
  for (const auto& ref : waterMeshRenderList)
    if (engine::MeshRenderer* r = ref.Get()) ApplySorting(*r, waterSortingLayer, waterSortingOrderId);
}

void XWaterUvMeta::OnWaterUpdate(float curTime, float) {
  // At 30 seconds with wave scale 0.5, k is 0.75: speed 1 gives offset 0.75, and speed -1 gives
  // -0.75, wrapped to 0.25. A wave scale of 0 holds the waves still.
  const double k = static_cast<double>(curTime) / 20.0 * static_cast<double>(_waterWaveScale);
  for (int i = 0; i < 4; ++i) waterWaveOffset[i] = Wrap01(static_cast<double>(waterWaveSpeed[i]) * k);
  waterMatBlock().Set(XShaderUtility::GetShaderPropId(mOffsetId, "_WaveOffset"), waterWaveOffset);
  UpdateRenderMatBlock();
}

void XWaterUvMeta::UpdateRenderMatBlock() {
  const engine::MaterialPropertyBlock& block = waterMatBlock();
  for (const auto& ref : waterMeshRenderList)
    if (engine::MeshRenderer* r = ref.Get()) r->SetPropertyBlock(block);
}

void XWaterUvMeta::Start() {
  UpdateWaterSortingLayer();
  OnWaterMetaStart();
}

void XWaterUvMeta::Update() { OnWaterUpdate(engine::Time::time()); }

void XWaterUvMeta::OnDestroy() {
  if (_waterMatBlock) _waterMatBlock->Clear();
  _waterMatBlock.reset();
}

std::shared_ptr<engine::Component> XWaterUvMeta::Clone() const {
  auto c = std::make_shared<XWaterUvMeta>();
  // These references still point at the source's renderers until RemapReferences passes them
  // through the map. waterIsInited is not copied, so the copy runs its own OnWaterMetaStart.
  c->waterMeshRenderList = waterMeshRenderList;
  c->waterSortingLayer = waterSortingLayer;
  c->waterSortingOrderId = waterSortingOrderId;
  c->waterWaveSpeed = waterWaveSpeed;
  c->_waterHorizonColor = _waterHorizonColor;
  c->_waterWaveScale = _waterWaveScale;
  c->set_enabled(enabled());
  return c;
}

void XWaterUvMeta::RemapReferences(const engine::ObjectRemap& map) {
  for (auto& r : waterMeshRenderList) r = map.Remap(r);
}

// ---- authoring ----

std::shared_ptr<engine::Component> XWaterDepthMaker::Clone() const {
  auto c = std::make_shared<XWaterDepthMaker>();
  // Assigning through the fields base copies the whole bake record, including members added to it
  // later; the texture, material and mesh stay shared with the source. The component base is not
  // part of this, so the enabled state is set separately.
  static_cast<XWaterDepthMakerFields&>(*c) = *this;
  c->set_enabled(enabled());
  return c;
}

void XWaterDepthMaker::RemapReferences(const engine::ObjectRemap& map) {
  waterDepthMeshFilter = map.Remap(waterDepthMeshFilter);
  waterDepthMeshRenderer = map.Remap(waterDepthMeshRenderer);
}

engine::MeshFilter* XWaterDepthPainter::targetMeshFilter() {
  if (!mLooked) {
    // Set before the lookup, so a search that finds nothing is remembered too and is not repeated.
    mLooked = true;
    mFilter = engine::Ref<engine::MeshFilter>(gameObject()->GetComponent<engine::MeshFilter>());
  }
  return mFilter.Get();
}

engine::Mesh* XWaterDepthPainter::targetWaterMesh() {
  engine::MeshFilter* f = targetMeshFilter();
  return f ? f->sharedMesh() : nullptr;
}

std::shared_ptr<engine::Component> XWaterDepthPainter::Clone() const {
  auto c = std::make_shared<XWaterDepthPainter>();
  c->set_enabled(enabled());
  return c;
}
