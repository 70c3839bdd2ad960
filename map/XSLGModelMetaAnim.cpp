// XSLGModelMeta's animation: the clip records, the start step, play requests, the per-frame
// baked update with its cross-fade, and the clip rotation.
#include <cmath>

#include "engine/Random.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "foundation/XLog.h"
#include "map/XMapBehav.h"
#include "map/XModelBakeAsset.h"
#include "map/XSLGModelConst.h"
#include "map/XSLGModelMeta.h"
#include "net/XWxMini.h"

namespace {

// The properties the bone-bake shader reads, looked up once.
int AnimFrameUVId() {
  static const int id = engine::Shader::PropertyToID("_AnimFrameUV");
  return id;
}
int PrevAnimTransitionId() {
  static const int id = engine::Shader::PropertyToID("_PrevAnimTransition");
  return id;
}

// OnModelMetaStart gives these two ids the web material steps and takes the plane shadow away.
bool IsWebOsId(int32_t osId) { return osId == 2 || osId == 3; }

}  // namespace

XSLGModelMeta::WebMaterialSteps XSLGModelMeta::gWebMaterialSteps{
    &XWxMini::SwitchWebPlatformAnimBoneLowShader,
    static_cast<void (*)(engine::Material*, int)>(&XWxMini::UpdateWebPlatformMatKeyword)};

// ---- the clip record ----

void XSLGModelMeta_AnimSkinMat::AddAnimSkinMat(std::string skinName, std::shared_ptr<engine::Material> mat) {
  // Both lists grow together, a null material included, so skin i always finds its material at i.
  animSkinNameList.push_back(std::move(skinName));
  animSkinMatList.push_back(std::move(mat));
}

// Gives the column as a fraction of the width: column 64 of 256 is 0.25. The width must not be 0,
// which OnModelUpdate ensures through TexSizeUsable.
float XSLGModelMeta_AnimSkinMat::CalcAnimFrameX(int32_t texWidth) const {
  return static_cast<float>(animTexPos.x) / static_cast<float>(texWidth);
}

float XSLGModelMeta_AnimSkinMat::CalcAnimFrameY(int32_t texHeight, int32_t frameIndex) const {
  // Each frame is one row further on: first row 10, frame 5 and height 60 give 15 / 60 = 0.25.
  return static_cast<float>(frameIndex + animTexPos.y) / static_cast<float>(texHeight);
}

// ---- set-up ----

bool XSLGModelMeta::IsBakedMode() const {
  return modelAnimMode == XSLGAnimMode::AnimBakeVertex || modelAnimMode == XSLGAnimMode::AnimBakeBone;
}

void XSLGModelMeta::InitModelMeta(XSLGAnimMode animMode) {
  // Ids and their paths or records are paired by index, so the lists of a pair are emptied
  // together.
  animatorGroupIdList.clear();
  animatorGroupIdPathList.clear();
  bakerAnimIdList.clear();
  bakerAnimIdMatList.clear();
  modelAnimMode = animMode;
  engine::GameObject* go = gameObject();
  // The map behaviour plays this model's clips; it waits, disabled, until the scripts start it.
  XMapBehav* behav = go->GetComponent<XMapBehav>();
  if (!behav) behav = go->AddComponent<XMapBehav>();
  if (behav) {
    behav->csModelMeta = engine::Ref<XSLGModelMeta>(this);
    behav->set_enabled(false);
  }
  // Emptied before collecting, so a second call does not list a component twice.
  animatorList.clear();
  modelMeshRenderList.clear();
  modelMeshFilterList.clear();
  for (engine::Animator* a : go->GetComponentsInChildren<engine::Animator>(true)) animatorList.emplace_back(a);
  for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
    modelMeshRenderList.emplace_back(r);
  for (engine::MeshFilter* f : go->GetComponentsInChildren<engine::MeshFilter>(true))
    modelMeshFilterList.emplace_back(f);
}

void XSLGModelMeta::Start() {
  UpdateModelSortingLayer();
  OnModelMetaStart();
}

void XSLGModelMeta::OnModelMetaStart() {
  if (modelIsInited) return;
  // Set before the work below, so a call made from within it returns at once.
  modelIsInited = true;
  // A list that was loaded or set earlier is kept; only a missing one becomes an empty list.
  if (!bakerAnimLoopIdList) bakerAnimLoopIdList.emplace();
  bakerMatBlock();
  if (!IsBakedMode()) return;

  bakerInWebGLOsId = XWxMini::platformOsId();
  if (IsWebOsId(bakerInWebGLOsId)) {
    for (const AnimSkinMatPtr& record : bakerAnimIdMatList) {
      if (!record) continue;
      for (const std::shared_ptr<engine::Material>& mat : record->animSkinMatList) {
        if (!mat || mat->IsDestroyed()) continue;
        // The shader is switched first and the keyword then applied to the shader in place. A
        // material listed for several skins goes through both steps once per entry.
        gWebMaterialSteps.switchLowShader(mat.get());
        gWebMaterialSteps.keyword(mat.get(), bakerInWebGLOsId);
      }
    }
    if (mShadowMode == XSLGAnimShadowMode::Plane) set_bakerShadowMode(XSLGAnimShadowMode::Quad);
  }
  // Drawn before the first clip is requested, because a looping clip starts at this time; models
  // with the same clip then do not move in step.
  bakerOffsetRand = engine::Random::value();
  if (runtimeAnimId == 0) runtimeAnimId = XSLGModelAnim::baker_default_animId;
  // The id equals runtimeAnimId here, yet the request passes because runtimeAnimGroupId is still
  // -1. If a clip was already requested in group 0 before the start, the call returns false and
  // that clip stays.
  PlayModelAnim(runtimeAnimId, XSLGAnimPlayMode::None, 0, false);
}

// ---- clip records ----

void XSLGModelMeta::AddBakerAnimMat(const XSkinClipData& clipData, const std::string& skinName) {
  AnimSkinMatPtr record = FindBakerAnimMat(clipData.clipAnimId);
  // Only the first skin of a clip fills in the numbers; later skins add their name and material to
  // the same record.
  if (!record) {
    record = std::make_shared<AnimSkinMat>();
    record->animId = clipData.clipAnimId;
    record->animLoop = clipData.clipLoop;
    record->animLength = clipData.clipLength;
    record->animFps = clipData.clipFps;
    record->animFrameCount = clipData.clipFrameCount;
    record->animFrameTime = clipData.clipFrameTime;
    record->animTexPos = clipData.clipAnimPos;
    bakerAnimIdList.push_back(clipData.clipAnimId);
    bakerAnimIdMatList.push_back(record);
  }
  record->AddAnimSkinMat(skinName, clipData.clipMaterial);
}

XSLGModelMeta::AnimSkinMatPtr XSLGModelMeta::FindBakerAnimMat(int32_t animId) const {
  // The first match counts. The lists are public and may differ in length, so an id without a
  // record at its index gives null.
  for (std::size_t i = 0; i < bakerAnimIdList.size(); ++i)
    if (bakerAnimIdList[i] == animId) return i < bakerAnimIdMatList.size() ? bakerAnimIdMatList[i] : nullptr;
  return nullptr;
}

void XSLGModelMeta::RemoveBakerAnimMat(int32_t animId) {
  // A record that is playing stays alive through mCurAnimInfo, and playback goes on with it until
  // another clip is chosen.
  for (std::size_t i = 0; i < bakerAnimIdList.size(); ++i) {
    if (bakerAnimIdList[i] != animId) continue;
    bakerAnimIdList.erase(bakerAnimIdList.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < bakerAnimIdMatList.size())
      bakerAnimIdMatList.erase(bakerAnimIdMatList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

XSLGModelMeta::AnimSkinMat* XSLGModelMeta::bakerCurAnimInfo() {
  // The cache is not compared with bakerCurAnimId, so a clip change has to go through
  // SetCurBakeRunAnimId, which sets both. An id of 0 or below means no clip.
  if (!mCurAnimInfo && bakerCurAnimId > 0) mCurAnimInfo = FindBakerAnimMat(bakerCurAnimId);
  return bakerCurAnimId > 0 ? mCurAnimInfo.get() : nullptr;
}

void XSLGModelMeta::AddAnimGroup(int32_t key, std::string path) {
  // Repeated keys are not refused; FindAnimGroup returns the path that was added first.
  animatorGroupIdList.push_back(key);
  animatorGroupIdPathList.push_back(std::move(path));
}

std::optional<std::string> XSLGModelMeta::FindAnimGroup(int32_t key) const {
  for (std::size_t i = 0; i < animatorGroupIdList.size() && i < animatorGroupIdPathList.size(); ++i)
    if (animatorGroupIdList[i] == key) return animatorGroupIdPathList[i];
  return std::nullopt;
}

// ---- play requests ----

bool XSLGModelMeta::PlayModelAnim(int32_t animId, XSLGAnimPlayMode loopMode, int32_t animGroupId, bool bSwitch) {
  // A repeated request does not restart the clip, even with another loop mode or switch flag.
  if (animId == runtimeAnimId && animGroupId == runtimeAnimGroupId) return false;
  runtimeAnimId = animId;
  runtimeAnimGroupId = animGroupId;
  if (IsBakedMode()) {
    bakerAnimPlayMode = loopMode;
    // Without a record the current clip plays on, though the request is remembered and the answer
    // is still true.
    if (AnimSkinMatPtr record = FindBakerAnimMat(animId)) SetCurBakeRunAnimId(record);
  } else if (modelAnimMode == XSLGAnimMode::Animator) {
    for (const engine::Ref<engine::Animator>& ref : animatorList) {
      if (engine::Animator* animator = ref.Get()) {
        animator->SetInteger(XSLGModelAnim::AnimStateName, animId);
        // XSLGModelAnimStateMachine reads this flag when a state is entered and, while it is set,
        // copies AnimStateSwitch into AnimState.
        animator->SetBool(XSLGModelAnim::AnimStateAutoSwitchName, bSwitch);
      }
    }
  }
  return true;
}

void XSLGModelMeta::SetAnimRandFactor() { bakerOffsetRand = engine::Random::value(); }

void XSLGModelMeta::SetCurBakeRunAnimId(const AnimSkinMatPtr& bakeAnim) {
  if (!bakeAnim || bakerCurAnimId == bakeAnim->animId) return;
  // The first clip has nothing to fade from. A transition of 0 starts no fade, so OnModelUpdate
  // does not divide by it.
  const bool fade = bakerCurAnimId > 0 && bakerAnimTransition > 0;
  if (fade) {
    // The outgoing clip's id, frame and record are saved before the lines below overwrite them.
    bakerAnimTransitionTime = 0;
    bakerPrevAnimId = bakerCurAnimId;
    // During a fade the waiting clip has no frame yet, so a further switch stores -1 here and
    // OnModelUpdate shows the newest clip without blending.
    bakerPrevFrameIndex = bakerPlayFrameIndex;
    // Called to fill the cache, so that mCurAnimInfo holds the outgoing record.
    bakerCurAnimInfo();
    bakerPrevAnimInfo = mCurAnimInfo;
  }
  // -1 marks a clip that has not started; OnModelPlayFrame replaces it with the start time.
  bakerPlayTime = -1;
  bakerPlayFrameIndex = -1;
  bakerCurAnimId = bakeAnim->animId;
  mCurAnimInfo = FindBakerAnimMat(bakerCurAnimId);
  if (fade) bakerAnimTransitioning = true;
}

void XSLGModelMeta::ResetBakeRunAnim() {
  // The current clip stays chosen and starts again from its start time. The frame of -1 makes the
  // next row count as changed, so it is written.
  bakerPlayTime = -1;
  bakerPlayFrameIndex = -1;
  bakerPrevAnimId = 0;
}

bool XSLGModelMeta::BakerCurAnimIsLoop(const AnimSkinMat* bakeAnim) const {
  // Once answers false even for a clip baked as looping, and a null record loops only under Loop.
  if (bakerAnimPlayMode == XSLGAnimPlayMode::Loop) return true;
  return bakerAnimPlayMode == XSLGAnimPlayMode::None && bakeAnim && bakeAnim->animLoop;
}

void XSLGModelMeta::SetBakerAnimLoop(bool bBakerAnimLoop, int32_t loopTime, int32_t animId1, int32_t animId2,
                                     int32_t animId3, int32_t animId4, int32_t animId5) {
  bakerAnimLooping = bBakerAnimLoop;
  if (!bakerAnimLoopIdList) bakerAnimLoopIdList.emplace();
  bakerAnimLoopIdList->clear();
  for (int32_t id : {animId1, animId2, animId3, animId4, animId5})
    if (id > 0) bakerAnimLoopIdList->push_back(id);
  // The index is not reset: with index 0 and clips 1, 2, 3 the first change plays clip 2.
  bakerAnimLoopPassTime = 0;
  // Without a positive time the base time applies, 10 seconds by default.
  bakerAnimLoopTime = loopTime > 0 ? static_cast<float>(loopTime) : baseBakerAnimLoopTime;
}

void XSLGModelMeta::OnModelUpdateLoop() {
  if (!bakerAnimLooping || !bakerAnimLoopIdList || bakerAnimLoopIdList->empty()) return;
  bakerAnimLoopPassTime += engine::Time::deltaTime();
  if (bakerAnimLoopPassTime <= bakerAnimLoopTime) return;
  const int32_t count = static_cast<int32_t>(bakerAnimLoopIdList->size());
  // A script may have left the index anywhere; outside the list counts as past its end.
  bakerAnimLoopIndex = bakerAnimLoopIndex >= 0 && bakerAnimLoopIndex < count - 1 ? bakerAnimLoopIndex + 1 : 0;
  // With a single clip in the list this repeats the last request, which is refused, so the clip is
  // not restarted.
  PlayModelAnim((*bakerAnimLoopIdList)[static_cast<std::size_t>(bakerAnimLoopIndex)], XSLGAnimPlayMode::None, 0,
                false);
  bakerAnimLoopPassTime = 0;
}

// ---- per frame ----

void XSLGModelMeta::Update() {
  // The frame is written before the rotation steps, so a clip chosen by the rotation first shows
  // in the next update.
  OnModelUpdate(engine::Time::deltaTime());
  OnModelUpdateLoop();
}

void XSLGModelMeta::OnDisable() {
  if (!mCurAnimInfo) return;
  // A frame below 1 rules out the blend branch, so the last update writes a plain row and the
  // model is not left half blended.
  bakerPrevFrameIndex = -1;
  OnModelUpdate(engine::Time::deltaTime());
}

float XSLGModelMeta::BakerCalcPlayLength(const AnimSkinMat& record) const {
  // Uses the play rate, not the stored bake length: 60 frames at 30 per second last 2 seconds. A
  // rate of 0 or below gives length 0.
  return bakerPlayFps > 0 ? static_cast<float>(record.animFrameCount) / static_cast<float>(bakerPlayFps) : 0.0f;
}

// Takes the row for the current time and only then advances the time, so a clip begun at 0 shows
// its row 0. At 30 frames per second, 0.5 seconds is step 15, which is row 3 in a clip of 12
// frames. A time that is not finite, or a clip without frames, gives row 0.
int32_t XSLGModelMeta::BakerCalcPlayFrame(const AnimSkinMat& record, float deltaTime) {
  int32_t frame = 0;
  if (record.animFrameCount > 0) {
    // In double, so any finite time a script wrote stays in range; the remainder is taken
    // non-negative, since a negative time would give a negative row otherwise.
    const double steps = std::trunc(static_cast<double>(bakerPlayTime) * bakerPlayFps);
    if (std::abs(steps) < 0x1p31) {
      // Whole numbers this small divide exactly as integers (the common case, without fmod).
      int32_t r = static_cast<int32_t>(steps) % record.animFrameCount;
      // Step -5 in a clip of 12 frames leaves -5, which becomes row 7.
      if (r < 0) r += record.animFrameCount;
      frame = static_cast<int32_t>(r);
    } else if (std::isfinite(steps)) {
      double r = std::fmod(steps, static_cast<double>(record.animFrameCount));
      if (r < 0) r += record.animFrameCount;
      frame = static_cast<int32_t>(r);
    }
  }
  bakerPlayTime += deltaTime;
  return frame;
}

int32_t XSLGModelMeta::OnModelPlayFrame(float deltaTime) {
  AnimSkinMat* record = bakerCurAnimInfo();
  if (!record) return bakerFrameDefault;
  const float length = BakerCalcPlayLength(*record);
  if (BakerCurAnimIsLoop(record)) {
    // Taking off one length keeps the overshoot, so the loop does not lose time at the seam.
    if (bakerPlayTime >= length)
      bakerPlayTime -= length;
    else if (bakerPlayTime == -1)
      bakerPlayTime = bakerOffsetRand;
    return BakerCalcPlayFrame(*record, deltaTime);
  }
  if (bakerPlayTime >= length) {
    bakerPlayTime = length;
    // The flag is acted on by the next update, so the last row is shown before the model goes back
    // to its idle.
    bakerAnimPlayDone = true;
    return record->animFrameCount - 1;
  }
  if (bakerPlayTime == -1) bakerPlayTime = 0;
  return BakerCalcPlayFrame(*record, deltaTime);
}

bool XSLGModelMeta::OnModelAnimTransition(float deltaTime) {
  if (!bakerAnimTransitioning) return false;
  bakerAnimTransitionTime += deltaTime;
  // With a transition of 0.25 and steps of 0.1, the fade runs at 0.1 and 0.2 and ends at 0.3.
  // While this returns true, the time divided by the transition stays below 1.
  if (bakerAnimTransition > bakerAnimTransitionTime) return true;
  bakerPrevAnimInfo.reset();
  bakerAnimTransitioning = false;
  bakerPrevAnimId = 0;
  bakerPrevFrameIndex = -1;
  bakerAnimTransitionTime = -1;
  return false;
}

void XSLGModelMeta::OnModelAnimDone() {
  if (!IsBakedMode()) return;
  const int32_t back = XSLGModelAnim::FindToBackAnimId(runtimeAnimId);
  // Clip 21 goes back to clip 1, while clip 81 has no entry in the table and holds its last row.
  if (back != -1) PlayModelAnim(back, XSLGAnimPlayMode::None, 0, false);
}

bool XSLGModelMeta::TexSizeUsable() {
  if (bakerAnimTexSize.x >= 1 && bakerAnimTexSize.y >= 1) return true;
  if (!mTexSizeWarned) {
    mTexSizeWarned = true;
    XLog::LogWarning("XSLGModelMeta: bakerAnimTexSize ", bakerAnimTexSize.x, "x", bakerAnimTexSize.y,
                     " has a side below 1, no frame written for ", gameObject()->name());
  }
  return false;
}

void XSLGModelMeta::OnModelUpdate(float deltaTime) {
  if (modelAnimMode != XSLGAnimMode::AnimBakeBone) return;
  // New shadow values reach the renderers only when the block is applied, so each return below
  // applies it if they changed.
  bool shadowChanged = false;
  if (shadowLight && mShadowMode == XSLGAnimShadowMode::Plane) shadowChanged = UpdatePlaneShadowInfo();
  // Handled before the transition step, so a fade started by going back to idle already advances
  // in this update. The flag is cleared first and may be raised again further down.
  if (bakerAnimPlayDone) {
    bakerAnimPlayDone = false;
    OnModelAnimDone();
  }
  const bool fading = OnModelAnimTransition(deltaTime);
  // Fetched only now, since the steps above may have changed the clip.
  AnimSkinMat* current = bakerCurAnimInfo();
  engine::MaterialPropertyBlock& block = bakerMatBlock();
  const int32_t w = bakerAnimTexSize.x, h = bakerAnimTexSize.y;
  // The previous clip must have reached frame 1 or later; otherwise the new clip plays at once,
  // while the transition time still runs out.
  if (fading && current && bakerPrevAnimInfo && bakerPrevFrameIndex >= 1) {
    // The new clip waits on its first row while the previous one stays frozen on its frame.
    if (!TexSizeUsable()) {
      if (shadowChanged) UpdateRenderMatBlock();
      return;
    }
    // The share runs up from 0: 0.1 seconds into a transition of 0.25 gives 0.4.
    block.SetFloat(PrevAnimTransitionId(), bakerAnimTransitionTime / bakerAnimTransition);
    // x and y address the new clip's first row, z and w the previous clip's frozen row.
    bakerAnimFrameUV = {current->CalcAnimFrameX(w), current->CalcAnimFrameY(h, 0), bakerPrevAnimInfo->CalcAnimFrameX(w),
                        bakerPrevAnimInfo->CalcAnimFrameY(h, bakerPrevFrameIndex)};
  } else {
    const int32_t frame = current ? OnModelPlayFrame(deltaTime) : bakerPlayFrameIndex;
    // At 30 frames per second and 60 updates per second, about every second update ends here
    // without touching the renderers.
    if (!current || frame == bakerPlayFrameIndex) {
      if (shadowChanged) UpdateRenderMatBlock();
      return;
    }
    bakerPlayFrameIndex = frame;
    if (!TexSizeUsable()) {
      if (shadowChanged) UpdateRenderMatBlock();
      return;
    }
    // 1 is the end of the share used while fading, so z and w may keep their old values.
    block.SetFloat(PrevAnimTransitionId(), 1.0f);
    bakerAnimFrameUV.x = current->CalcAnimFrameX(w);
    bakerAnimFrameUV.y = current->CalcAnimFrameY(h, frame);
  }
  block.SetVector(AnimFrameUVId(), bakerAnimFrameUV);
  UpdateRenderMatBlock();
}

void XSLGModelMeta::UpdateRenderMatBlock() {
  const engine::MaterialPropertyBlock& block = bakerMatBlock();
  // The renderers get the same block; links whose renderer is gone are skipped.
  for (const engine::Ref<engine::MeshRenderer>& ref : modelMeshRenderList)
    if (engine::MeshRenderer* renderer = ref.Get()) renderer->SetPropertyBlock(block);
}

// ---- lifetime ----

void XSLGModelMeta::OnDestroy() {
  DropBakerMatBlock();
  // The halo's block is made on first use, so there may be none to clear.
  if (mColorMatBlock) mColorMatBlock->Clear();
  mColorMatBlock.reset();
}
