/*
 * Moves shore waves by giving each material slot an agent that eases a back-and-forth motion and
 * writes it into the material as colour, tiling and offset. InitWaterShoreWaves must come first:
 * it binds the renderer and creates the agents, and each agent records its material's authored
 * look before anything animates it. The shore holds the settings and the renderer; agents keep
 * their own motion state and reach materials only through the shore, by slot index. Resetting
 * reads the settings again and restarts the motion.
 */
#include "render/XWaterShore.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "foundation/XUtility.h"
#include "render/XShaderUtility.h"

namespace {

// Varies v by up to a fifth either way, so 0.5 lands between 0.4 and 0.6. Every call draws anew,
// which gives the agents of one shore different paces.
float Varied(float v) { return v + engine::Random::Range(-v / 5, v / 5); }

}  // namespace

// ---- shore ----

bool XWaterShoreWaveMeta::InitWaterShoreWaves() {
  // Adding a component can run code that destroys this shore; the held pointer keeps the object
  // alive so that IsDestroyed can still be asked in the loop.
  auto keep = weak_from_this().lock();
  engine::MeshRenderer* renderer = gameObject()->GetComponent<engine::MeshRenderer>();
  shoreMeshRender = engine::Ref<engine::MeshRenderer>(renderer);
  if (!renderer) return false;
  // Agents left from an earlier call go first, so that no slot ends up driven by two.
  for (XWaterShoreWaveAgent* old : gameObject()->GetComponents<XWaterShoreWaveAgent>()) XUtility::Destroy(old);
  shoreWaveAgents.clear();
  const int32_t count = static_cast<int32_t>(renderer->sharedMaterials().size());
  for (int32_t i = 0; i < count; ++i) {
    auto* agent = gameObject()->AddComponent<XWaterShoreWaveAgent>();
    if (IsDestroyed()) return false;  // the new component's wake-up took the shore away
    // An agent whose slot has no usable material is removed again. The list can therefore be
    // shorter than the material list, and an agent's slot is its shoreWaveIndex, not its place in
    // the list.
    if (agent && agent->InitShoreWaveAgent(this, i))
      shoreWaveAgents.emplace_back(agent);
    else if (agent)
      XUtility::Destroy(agent);
  }
  shoreWaveInited = true;
  return true;
}

void XWaterShoreWaveMeta::ResetWaterShoreWaves() {
  if (!shoreWaveInited || !shoreMeshRender) return;
  for (const auto& a : shoreWaveAgents)
    if (XWaterShoreWaveAgent* agent = a.Get()) agent->ResetShoreWaveAgent();
}

void XWaterShoreWaveMeta::DestoryWaterShoreWaves() {
  // Only the renderer's own instances: a shared slot (the agents never ran) is an authored
  // material other renderers draw with too.
  if (engine::MeshRenderer* renderer = shoreMeshRender.Get())
    for (const auto& m : renderer->sharedMaterials())
      if (m && renderer->IsInstanceMaterial(m.get())) XShaderUtility::DestroyMaterial(m.get());
  shoreWaveAgents.clear();
  shoreWaveAgents.shrink_to_fit();
}

bool XWaterShoreWaveMeta::IsShoreWaveValid() const { return shoreWaveInited && shoreMeshRender; }

int32_t XWaterShoreWaveMeta::GetShoreWaveMatCount() const {
  engine::MeshRenderer* r = shoreMeshRender.Get();
  return r ? static_cast<int32_t>(r->sharedMaterials().size()) : 0;
}

engine::Material* XWaterShoreWaveMeta::FindShoreWaveMat(int32_t index, bool bMatInstance) {
  engine::MeshRenderer* r = shoreMeshRender.Get();
  if (!r) return nullptr;
  // The instance list belongs to this renderer alone, while the shared list may hold materials
  // that other renderers draw with. An index out of range, an empty slot or a destroyed material
  // gives null.
  const auto& list = bMatInstance ? r->materials() : r->sharedMaterials();
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return nullptr;
  const auto& m = list[static_cast<std::size_t>(index)];
  return m && !m->IsDestroyed() ? m.get() : nullptr;
}

std::shared_ptr<engine::Component> XWaterShoreWaveMeta::Clone() const {
  auto c = std::make_shared<XWaterShoreWaveMeta>();
  // Only the settings are copied, so the copy needs its own InitWaterShoreWaves before
  // IsShoreWaveValid can hold.
  c->shoreWaveSettings = shoreWaveSettings;
  c->set_enabled(enabled());
  return c;
}

// ---- agent ----

bool XWaterShoreWaveAgent::InitShoreWaveAgent(XWaterShoreWaveMeta* parent, int32_t index) {
  parentShore = engine::Ref<XWaterShoreWaveMeta>(parent);
  shoreWaveIndex = index;
  engine::Material* mat = parent ? parent->FindShoreWaveMat(index) : nullptr;
  if (!mat) return false;
  // The authored colour and tiling are taken here, because UpdateShoreWaveAgent later overwrites
  // these same properties. This must precede the reset, which derives the fade colour from
  // waveOriginColor.
  waveArgs.waveOriginColor = mat->GetColor("_ShoreWaveColor");
  const engine::Vector2 texScale = mat->GetTextureScale("_ShoreWaveTex");
  waveArgs.waveOriginTexScale = {texScale.x, texScale.y, 0};
  ResetShoreWaveAgent();
  shoreWaveAgentInited = true;
  return true;
}

void XWaterShoreWaveAgent::ResetShoreWaveAgent() {
  XWaterShoreWaveMeta* shore = parentShore.Get();
  if (!shore) return;
  const XWaterShoreSettings& s = shore->shoreWaveSettings;
  XWaterShoreWaveSettings& w = waveArgs;
  w.waveSlideMin = s.shoreSlideMin;
  w.waveSlideMax = s.shoreSlideMax;
  w.waveScaleMin = s.shoreScaleMin;
  w.waveScaleMax = s.shoreScaleMax;
  w.waveFadeSpeed = s.shoreFadeSpeed;
  w.waveFadeToVal = s.shoreFadeToVal;
  w.waveUvDirReverse = s.shoreUvDirReverse;
  w.waveTexUvSpread = s.shoreWaveTexUvSpread;
  w.waveMaskUvSpread = s.shoreWaveMaskUvSpread;
  w.waveUvDir = s.shoreUvDir;
  const int32_t count = shore->GetShoreWaveMatCount();
  // PingPong with length 1 repeats every 2 units, so the added term is one period divided by the
  // material count: 0.5 for four materials. The check keeps a count of 0 from making the offset
  // infinite.
  w.waveOffset = s.shoreOffset + (count > 0 ? 2.0f / static_cast<float>(count) : 0.0f);
  w.waveSlideSpeed = Varied(s.shoreSlideSpeed);
  w.waveSlideSharpness = Varied(s.shoreSlideSharpness);
  w.waveScaleSpeed = Varied(s.shoreScaleSpeed);
  w.waveScaleSharpness = Varied(s.shoreScaleSharpness);
  w.waveFadeColor = w.waveOriginColor;
  // Same colour with zero alpha, so fading changes only the transparency.
  w.waveFadeColor.a = 0;
  w.waveSlideInertia = w.waveSlideVal = w.waveSlideVal_prev = 0;
  w.waveScaleInertia = w.waveScaleVal = 0;
  w.waveFadeVal = w.waveFadeToVal;
}

bool XWaterShoreWaveAgent::IsShoreWaveAgentValid() const {
  XWaterShoreWaveMeta* shore = parentShore.Get();
  // Disabling the shore thus pauses its agents as well; their motion state is kept.
  return shoreWaveAgentInited && shore && shore->isActiveAndEnabled();
}

engine::Material* XWaterShoreWaveAgent::FindShoreWaveAgentMat(bool bMatInstance) {
  XWaterShoreWaveMeta* shore = parentShore.Get();
  return shore ? shore->FindShoreWaveMat(shoreWaveIndex, bMatInstance) : nullptr;
}

void XWaterShoreWaveAgent::UpdateShoreWaveAgent() {
  using engine::Mathf;
  if (!IsShoreWaveAgentValid()) return;
  const float t = engine::Time::time(), dt = engine::Time::deltaTime();
  XWaterShoreWaveSettings& w = waveArgs;
  // The motion is eased twice: the inertia follows the ping-pong target, and the value follows the
  // inertia, which softens the turns. With target 0.5, both at 0 and sharpness * dt = 0.2, the
  // inertia becomes 0.1 and the value 0.02.
  w.waveSlideInertia = Mathf::Lerp(w.waveSlideInertia, Mathf::PingPong(t * w.waveSlideSpeed + w.waveOffset, 1),
                                   w.waveSlideSharpness * dt);
  w.waveSlideVal = Mathf::Lerp(w.waveSlideVal, w.waveSlideInertia, w.waveSlideSharpness * dt);
  // While the wave advances it fades towards waveFadeToVal; when it retreats or stands still it
  // fades towards 0, which is fully transparent.
  const float fadeTo = w.waveSlideVal - w.waveSlideVal_prev > 0 ? w.waveFadeToVal : 0.0f;
  w.waveFadeVal = Mathf::Lerp(w.waveFadeVal, fadeTo, dt * w.waveFadeSpeed);
  w.waveScaleInertia = Mathf::Lerp(w.waveScaleInertia, Mathf::PingPong(t * w.waveScaleSpeed + w.waveOffset, 1),
                                   w.waveScaleSharpness * dt);
  w.waveScaleVal = Mathf::Lerp(w.waveScaleVal, w.waveScaleInertia, w.waveScaleSharpness * dt);
  // Must follow the comparison above; stored any earlier, the difference would be 0 and the wave
  // would only fade out.
  w.waveSlideVal_prev = w.waveSlideVal;

  // Asks for the renderer's own instance, so the writes below do not alter a material shared with
  // others. The motion has already advanced by now, even if no material is found.
  engine::Material* mat = FindShoreWaveAgentMat(true);
  if (!mat) return;
  const float sign = w.waveUvDirReverse ? -1.0f : 1.0f;
  const float scale = Mathf::Lerp(w.waveScaleMin, w.waveScaleMax, w.waveScaleVal);
  const float slide = Mathf::Lerp(w.waveSlideMin, w.waveSlideMax, w.waveSlideVal);
  // Shifts each slot across the direction of travel: spread 0.3 puts slot 2 at 0.6, while slot 0
  // stays at 0.
  const float texIdx = w.waveTexUvSpread * static_cast<float>(shoreWaveIndex);
  const float maskIdx = w.waveMaskUvSpread * static_cast<float>(shoreWaveIndex);
  mat->SetColor(XShaderUtility::GetShaderPropId(mColorId, "_ShoreWaveColor"),
                engine::Color::Lerp(w.waveFadeColor, w.waveOriginColor, w.waveFadeVal));
  switch (w.waveUvDir) {
    case XWaterShoreUvDir::ShoreWaveDirUvX:
      mat->SetTextureScale("_ShoreWaveTex", {sign * scale, w.waveOriginTexScale.y});
      // The texture slides four times as far as the mask: slide 0.25 in reverse gives -0.5 here
      // and -0.125 for the mask. The Y case does the same with the axes swapped.
      mat->SetTextureOffset("_ShoreWaveTex", {2 * sign * slide, texIdx});
      mat->SetTextureOffset("_ShoreWaveMask", {0.5f * sign * slide, maskIdx});
      break;
    case XWaterShoreUvDir::ShoreWaveDirUvY:
      mat->SetTextureScale("_ShoreWaveTex", {w.waveOriginTexScale.x, sign * scale});
      mat->SetTextureOffset("_ShoreWaveTex", {texIdx, 2 * sign * slide});
      mat->SetTextureOffset("_ShoreWaveMask", {maskIdx, 0.5f * sign * slide});
      break;
    default:
      // Any other direction gets plain tiling and no scrolling, though the colour fade set above
      // still applies.
      mat->SetTextureScale("_ShoreWaveTex", {1, 1});
      mat->SetTextureOffset("_ShoreWaveTex", {0, 0});
      mat->SetTextureOffset("_ShoreWaveMask", {0, 0});
      break;
  }
}
