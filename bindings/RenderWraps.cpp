/*
 * Registers the rendering classes with the script side, one Wrap function per class, by chaining
 * members on the registrar between BeginClass and End. Three settings structs of the tone-mapping
 * effect cross as Lua tables: SettingsTable walks one list of fields for both directions, and the
 * Traits specialisations put it behind the accessors bound in Wrap_TonemappingColorGrading. Those
 * accessors pass whole structs by value, so a script reads a table, changes it and assigns it
 * back. The lookup-table settings are a registered class instead, with fields of their own.
 */
#include "bindings/RenderWraps.h"

#include <memory>

#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "foundation/XMapModelBase.h"
#include "render/TonemappingColorGrading.h"
#include "render/XMaterialUtility.h"
#include "render/XPostExtraUtility.h"
#include "render/XShadowLight.h"

using script::Ctor;
using TCG = PostExtra::TonemappingColorGrading;

namespace script {

// The effect's eye-adaptation, tone-mapping and grading settings travel as plain tables of their
// fields; a table given back may leave fields out (they keep their defaults).
namespace detail {
template <class S>
struct SettingsTable {
  // The visitor gets each field's script name and a reference to it, so one list serves reading
  // and writing. There is no general body, so a new settings struct needs its own specialisation.
  template <class F>
  static void Fields(S& s, F&& f);
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static void Push(lua_State* L, const S& v) {
    // Fields wants a non-const struct because the visitor may write to it; the copy keeps v
    // untouched.
    S copy = v;
    // The 8 only reserves room, enough for the eight grading fields; the shorter structs leave
    // some of it unused.
    lua_createtable(L, 0, 8);
    Fields(copy, [L](const char* name, auto& field) {
      Traits<std::decay_t<decltype(field)>>::Push(L, field);
      lua_setfield(L, -2, name);
    });
  }
  static S Check(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) ThrowType(L, idx, "table");
    S v;
    Fields(v, [L, idx](const char* name, auto& field) {
      // The pop below restores the stack after each field, so even a negative idx still names the
      // table on the next turn.
      lua_getfield(L, idx, name);
      // Only nil counts as left out: enabled = false is not nil, so it is stored.
      if (!lua_isnil(L, -1)) field = Traits<std::decay_t<decltype(field)>>::Check(L, -1);
      lua_pop(L, 1);
    });
    return v;
  }
};

template <>
template <class F>
void SettingsTable<TCG::EyeAdaptationSettings>::Fields(TCG::EyeAdaptationSettings& s, F&& f) {
  f("enabled", s.enabled);
  f("middleGrey", s.middleGrey);
  f("min", s.min);
  f("max", s.max);
  f("speed", s.speed);
}

// The tone-mapper as its number (ACES 0, Reinhard 1, Hable 2, Neutral 3; others: Neutral).
template <>
template <class F>
void SettingsTable<TCG::TonemappingSettings>::Fields(TCG::TonemappingSettings& s, F&& f) {
  f("enabled", s.enabled);
  // The visitor needs a plain number, so the enum goes through a local. It starts at the current
  // value, which is what remains when a table has no tonemapper.
  int32_t mapper = static_cast<int32_t>(s.tonemapper);
  f("tonemapper", mapper);
  // On Check, a table with tonemapper = 7 sets mapper to 7, fails the range test and stores 3. On
  // Push the number has already gone out unchanged, and this only touches the copy.
  s.tonemapper = static_cast<TCG::Tonemapper>(mapper >= 0 && mapper <= 3 ? mapper : 3);
  f("exposure", s.exposure);
}

template <>
template <class F>
void SettingsTable<TCG::ColorGradingSettings>::Fields(TCG::ColorGradingSettings& s, F&& f) {
  f("enabled", s.enabled);
  f("temperatureShift", s.temperatureShift);
  f("tint", s.tint);
  f("hue", s.hue);
  f("saturation", s.saturation);
  f("contrast", s.contrast);
  f("value", s.value);
  f("gamma", s.gamma);
}
}  // namespace detail

template <>
struct Traits<TCG::EyeAdaptationSettings> : detail::SettingsTable<TCG::EyeAdaptationSettings> {};
template <>
struct Traits<TCG::TonemappingSettings> : detail::SettingsTable<TCG::TonemappingSettings> {};
template <>
struct Traits<TCG::ColorGradingSettings> : detail::SettingsTable<TCG::ColorGradingSettings> {};

}  // namespace script

namespace bindings {
namespace {

PostExtra::TonemappingColorGrading* GetExtra(engine::GameObject* go) { return XPostExtraUtility::Get(go); }
PostExtra::TonemappingColorGrading* GetExtraOr(engine::GameObject* go, bool bAutoCreate) {
  return XPostExtraUtility::Get(go, bAutoCreate);
}

std::shared_ptr<engine::Material> GetToneMat() { return XMaterialUtility::TonemappingColorGradingMat(); }
void SetToneMat(std::shared_ptr<engine::Material> m) { XMaterialUtility::set_TonemappingColorGradingMat(m); }
std::shared_ptr<engine::Material> GetGrayMat() { return XMaterialUtility::SkinGrayGraphicMat(); }
void SetGrayMat(std::shared_ptr<engine::Material> m) { XMaterialUtility::set_SkinGrayGraphicMat(m); }

// A partial table replaces the whole struct: assigning { speed = 2 } to eyeAdaptation puts the
// other four fields at their defaults, not at the values the effect had.
TCG::EyeAdaptationSettings GetEye(TCG* t) { return t->eyeAdaptation(); }
void SetEye(TCG* t, TCG::EyeAdaptationSettings v) { t->set_eyeAdaptation(v); }
TCG::TonemappingSettings GetTone(TCG* t) { return t->tonemapping(); }
void SetTone(TCG* t, TCG::TonemappingSettings v) { t->set_tonemapping(v); }
TCG::ColorGradingSettings GetGrading(TCG* t) { return t->colorGrading(); }
void SetGrading(TCG* t, TCG::ColorGradingSettings v) { t->set_colorGrading(v); }
TCG::LUTSettings GetLut(TCG* t) { return t->lut(); }
void SetLut(TCG* t, TCG::LUTSettings v) { t->set_lut(v); }
std::shared_ptr<engine::Material> GetMaterial(TCG* t) { return t->material(); }
bool GetGamma(TCG* t) { return t->isGammaColorSpace(); }
int32_t GetLutSize(TCG* t) { return t->lutSize(); }
bool GetValidFormat(TCG* t) { return t->validRenderTextureFormat(); }
bool GetValidUserLut(TCG* t) { return t->validUserLutSize(); }
TCG::LUTSettings DefaultLut() { return TCG::LUTSettings::defaultSettings(); }

}  // namespace

void Wrap_XShadowLight(script::Registrar& r) {
  using L = XShadowLight;
  r.BeginClass<L, engine::MonoBehaviour>("XShadowLight")
      .Func<&L::ApplySlgModelMeta>("ApplySlgModelMeta")
      .Var<&L::shadowColor>("shadowColor")
      .Var<&L::shadowLightDir>("shadowLightDir")
      .Var<&L::shadowFadeOut>("shadowFadeOut")
      .Var<&L::shadowLenDelta>("shadowLenDelta")
      .Var<&L::shadowLenMax>("shadowLenMax")
      .End();
}

void Wrap_XPostExtraUtility(script::Registrar& r) {
  r.BeginClass<XPostExtraUtility>("XPostExtraUtility")
      .New<Ctor<>>()
      .Func<&GetExtra, &GetExtraOr>("Get")
      .End();
}

void Wrap_XMaterialUtility(script::Registrar& r) {
  using M = XMaterialUtility;
  r.BeginClass<M>("XMaterialUtility")
      .New<Ctor<>>()
      .Func<&M::ClearMaterialsUtil>("ClearMaterialsUtil")
      .Func<&M::InitMaterialsUtil>("InitMaterialsUtil")
      .Var<&GetToneMat, &SetToneMat>("TonemappingColorGradingMat")
      .Var<&GetGrayMat, &SetGrayMat>("SkinGrayGraphicMat")
      .End();
}

// The material and the four entries after it are bound without a setter, so scripts can only read
// them.
void Wrap_TonemappingColorGrading(script::Registrar& r) {
  r.BeginClass<TCG, engine::MonoBehaviour>("TonemappingColorGrading")
      .Func<&TCG::SetDirty>("SetDirty")
      .Func<&TCG::SetTonemapperDirty>("SetTonemapperDirty")
      .Func<&TCG::BakeLUT>("BakeLUT")
      .Var<&GetEye, &SetEye>("eyeAdaptation")
      .Var<&GetTone, &SetTone>("tonemapping")
      .Var<&GetGrading, &SetGrading>("colorGrading")
      .Var<&GetLut, &SetLut>("lut")
      .ReadOnly<&GetMaterial>("material")
      .ReadOnly<&GetGamma>("isGammaColorSpace")
      .ReadOnly<&GetLutSize>("lutSize")
      .ReadOnly<&GetValidFormat>("validRenderTextureFormat")
      .ReadOnly<&GetValidUserLut>("validUserLutSize")
      .End();
}

// GetLut hands out a copy, so setting contribution on the object read from lut changes the effect
// only once that object is assigned to lut again.
void Wrap_TonemappingColorGrading_LUTSettings(script::Registrar& r) {
  using S = TCG::LUTSettings;
  r.BeginClass<S>("LUTSettings")
      .New<Ctor<>>()
      .Var<&S::enabled>("enabled")
      .Var<&S::texture>("texture")
      .Var<&S::contribution>("contribution")
      .ReadOnly<&DefaultLut>("defaultSettings")
      .End();
}

}  // namespace bindings
