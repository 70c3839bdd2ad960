/*
 * Publishes the device probes, the effect metadata class and its quality enum to scripts. The
 * small functions at the top exist because a C++ default argument is not part of a function's
 * type, so each permitted argument count needs a function of its own; the wrappers then register
 * such a group under one script name. The rest of the members are bound directly to the native
 * class. Nothing here keeps state of its own: reads and writes go straight to the native objects
 * and their static fields.
 */
#include "bindings/DeviceWraps.h"

#include "core/script/ScriptClass.h"
#include "render/XDeviceFps.h"
#include "render/XDeviceGpuInstancing.h"
#include "render/XDeviceMemory.h"
#include "render/XDeviceRenderScore.h"
#include "render/XDeviceShake.h"
#include "render/XEffectMeta.h"

namespace bindings {
namespace {

using script::LuaFunctionPtr;
using Fps = XDeviceFps;
using Mem = XDeviceMemory;
using Shake = XDeviceShake;
using Score = XDeviceRenderScore;
using Gpu = XDeviceGpuInstancing;
using Meta = XEffect::XEffectMeta;

// Trailing arguments the script leaves out take their defaults.
void FpsBegin1(Fps* p, Fps::Func f) { p->DoFpsSamplingBegin(std::move(f)); }
// A script call with a callback and 20 lands here with n = 20 and leaves the last argument to the
// native default. The callback arrives by value and is moved on, so this function holds no
// reference to it afterwards.
void FpsBegin2(Fps* p, Fps::Func f, int32_t n) { p->DoFpsSamplingBegin(std::move(f), n); }
void FpsBegin3(Fps* p, Fps::Func f, int32_t n, float s) { p->DoFpsSamplingBegin(std::move(f), n, s); }

// DoMemoryCheck is static and needs no object, while the SetMemoryCheck pair below works on a
// given component. Both leave the seconds to the native default when the script passes only the
// flag.
void MemCheck1(bool on) { Mem::DoMemoryCheck(on); }
void MemCheck2(bool on, int32_t s) { Mem::DoMemoryCheck(on, s); }
void MemSet1(Mem* m, bool on) { m->SetMemoryCheck(on); }
void MemSet2(Mem* m, bool on, int32_t s) { m->SetMemoryCheck(on, s); }
// checkSecond is a static field, so this accessor pair reads and writes one value shared by all
// users of the class. The setter stores the number as given, without a range check.
int32_t GetCheckSecond() { return Mem::checkSecond; }
void SetCheckSecond(int32_t s) { Mem::checkSecond = s; }

void ShakeBegin2(Shake* s, LuaFunctionPtr l, Shake::Func f) { s->DoShakeBegin(std::move(l), std::move(f)); }
// The three ShakeBegin forms take two, three or four arguments after the object, so t can be given
// without k, but k never without t.
void ShakeBegin3(Shake* s, LuaFunctionPtr l, Shake::Func f, float t) {
  s->DoShakeBegin(std::move(l), std::move(f), t);
}
void ShakeBegin4(Shake* s, LuaFunctionPtr l, Shake::Func f, float t, float k) {
  s->DoShakeBegin(std::move(l), std::move(f), t, k);
}

void ScoreSet2(engine::Transform* t, Score::Func f) { Score::SetDeviceRenderScore(t, std::move(f)); }
void ScoreSet3(engine::Transform* t, Score::Func f, int32_t n) { Score::SetDeviceRenderScore(t, std::move(f), n); }
// The count of trailing numbers picks the form: none, n alone, or n and m. The target is a
// Transform, not a Score object, because the native function is static.
void ScoreSet4(engine::Transform* t, Score::Func f, int32_t n, int32_t m) {
  Score::SetDeviceRenderScore(t, std::move(f), n, m);
}

// Turns a native method into a plain value, so that scripts read theWorkLayer as a field. It is
// registered without a setter.
int32_t GetWorkLayer(Gpu* g) { return g->theWorkLayer(); }

void AnimSpeed1(Meta* m, float v) { m->Animation_speed(v); }
void AnimSpeed2(Meta* m, float v, float t) { m->Animation_speed(v, t); }

}  // namespace

void Wrap_XDeviceFps(script::Registrar& r) {
  r.BeginClass<Fps, engine::MonoBehaviour>("XDeviceFps")
      .Func<&FpsBegin1, &FpsBegin2, &FpsBegin3>("DoFpsSamplingBegin")
      .Func<&Fps::SetFpsSampling>("SetFpsSampling")
      .Var<&Fps::fpsAverageLast>("fpsAverageLast")
      // The constants as the scripts read them (a float widened would read 0.30000001).
      .Const("FPS_INTERVAL", 0.3)
      .Const("FPS_SAMPLE_CNT", Fps::FPS_SAMPLE_CNT)
      .Delegate<Fps::OnDeviceFpsSampling>("OnDeviceFpsSampling")
      .End();
}

void Wrap_XDeviceMemory(script::Registrar& r) {
  // The two memory functions differ in their receiver: SetMemoryCheck is called on a component,
  // DoMemoryCheck on the class.
  r.BeginClass<Mem, engine::MonoBehaviour>("XDeviceMemory")
      .Func<&MemSet1, &MemSet2>("SetMemoryCheck")
      .Func<&MemCheck1, &MemCheck2>("DoMemoryCheck")
      .Var<&GetCheckSecond, &SetCheckSecond>("checkSecond")
      .Const("CHECK_SECOND_DEFAULT", Mem::CHECK_SECOND_DEFAULT)
      .End();
}

void Wrap_XDeviceShake(script::Registrar& r) {
  // SHAKESHAKE_FACTOR is written as a double literal because 1.7 held as a float and widened would
  // read about 1.70000005 in a script. A literal does not follow the native constant, so a change
  // there has to be repeated here.
  r.BeginClass<Shake, engine::MonoBehaviour>("XDeviceShake")
      .Func<&Shake::Clear>("Clear")
      .Func<&ShakeBegin2, &ShakeBegin3, &ShakeBegin4>("DoShakeBegin")
      .Func<&Shake::SetShakeShake>("SetShakeShake")
      .Var<&Shake::luaFunc>("luaFunc")
      .Const("SHAKESHAKE_TIMEOUT", Shake::SHAKESHAKE_TIMEOUT)
      .Const("SHAKESHAKE_FACTOR", 1.7)
      .Delegate<Shake::OnShakeShake>("OnShakeShake")
      .End();
}

void Wrap_XDeviceRenderScore(script::Registrar& r) {
  r.BeginClass<Score, engine::MonoBehaviour>("XDeviceRenderScore")
      .Func<&Score::DoDeviceRenderScore>("DoDeviceRenderScore")
      .Func<&ScoreSet2, &ScoreSet3, &ScoreSet4>("SetDeviceRenderScore")
      .Var<&Score::sampleFrameCnt>("sampleFrameCnt")
      .Var<&Score::sampleMeshCnt>("sampleMeshCnt")
      .Var<&Score::renderPosition>("renderPosition")
      .Var<&Score::renderScore>("renderScore")
      .Var<&Score::renderScoreVal>("renderScoreVal")
      .Var<&Score::isRendering>("isRendering")
      .Delegate<Score::OnDeviceRenderScore>("OnDeviceRenderScore")
      .End();
}

void Wrap_XDeviceGpuInstancing(script::Registrar& r) {
  r.BeginClass<Gpu, engine::MonoBehaviour>("XDeviceGpuInstancing")
      .Func<&Gpu::DoDestroy>("DoDestroy")
      .Func<&Gpu::DoDeviceGpuInstancing>("DoDeviceGpuInstancing")
      .Func<&Gpu::SetDeviceGpuInstancing>("SetDeviceGpuInstancing")
      .Var<&Gpu::texWidth>("texWidth")
      .Var<&Gpu::texHeight>("texHeight")
      .Var<&Gpu::meshRadius>("meshRadius")
      .Var<&Gpu::meshTriangleCount>("meshTriangleCount")
      .Var<&Gpu::testMode>("testMode")
      .Var<&Gpu::supportsInstancingRet>("supportsInstancingRet")
      .Var<&Gpu::workTex>("workTex")
      .Var<&Gpu::workRT>("workRT")
      .Var<&Gpu::workMesh>("workMesh")
      .Var<&Gpu::workMat>("workMat")
      .ReadOnly<&GetWorkLayer>("theWorkLayer")
      .Delegate<Gpu::OnDeviceGpuInstancing>("OnDeviceGpuInstancing")
      .End();
}

void Wrap_XEffectMeta(script::Registrar& r) {
  // Only Animation_speed goes through local functions, for its optional second argument; the other
  // methods are bound as they are.
  r.BeginClass<Meta, engine::MonoBehaviour>("XEffectMeta")
      .Func<&Meta::InitComponents>("InitComponents")
      .Func<&Meta::Animator_enable>("Animator_enable")
      .Func<&Meta::Animator_speed>("Animator_speed")
      .Func<&AnimSpeed1, &AnimSpeed2>("Animation_speed")
      .Func<&Meta::Animation_time>("Animation_time")
      .Var<&Meta::effectQuality>("effectQuality")
      .Var<&Meta::effectParticles>("effectParticles")
      .Var<&Meta::effectAnimatorList>("effectAnimatorList")
      .Var<&Meta::effectAnimationList>("effectAnimationList")
      .End();
}

void Wrap_XEffectQuality(script::Registrar& r) {
  using Q = XEffect::XEffectQuality;
  // The numbers scripts see come from the C++ enumerators, so reordering the enum changes them
  // without an edit here. A new enumerator stays unknown to scripts until it gets its own Value
  // entry.
  r.BeginEnum<Q>("XEffectQuality").Value("Default", Q::Default).Value("Low", Q::Low).Value("High", Q::High).End();
}

}  // namespace bindings
