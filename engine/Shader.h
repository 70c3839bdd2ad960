#pragma once
// Shaders as records: a name, the properties it declares and its pass count; a variant
// collection names the shaders whose variants it would warm up. Nothing compiles or draws here:
// what a pass would compute is a CPU kernel registered by shader name (ShaderKernels), and a
// pass without one hands its source image on unchanged.
//
// The engine's own set is the shaders Shader::Find answers by name: the built-in ones below and
// whatever the layers above register at start-up. Shaders in asset bundles are not in it; they
// are loaded as assets. Whether the device supports a shader is the device profile's answer
// (SystemInfo).
//
// Property ids: each property name gets one id, from 1 up, for the life of the process
// (components keep ids in fields across worlds). Global shader values are one ShaderProperties
// set plus the global keywords; a World starts them empty.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/ShaderProperties.h"

namespace engine {

class Shader : public Object {
 public:
  explicit Shader(std::string name, std::vector<std::string> properties = {}, int passes = 1)
      : Object(std::move(name)), propertyNames(std::move(properties)), passCount(passes) {}
  static std::shared_ptr<Shader> Create(std::string name, std::vector<std::string> properties = {},
                                        int passes = 1) {
    return std::make_shared<Shader>(std::move(name), std::move(properties), passes);
  }

  // The properties the shader declares, in declaration order.
  std::vector<std::string> propertyNames;
  int passCount = 1;

  // Whether the running device can draw it (the device profile's list of unsupported names).
  bool isSupported() const;
  bool HasDeclaredProperty(std::string_view name) const;

  // ---- The engine's own set
  // The shader of that name in the engine's set, or null.
  static Shader* Find(std::string_view name);
  static std::shared_ptr<Shader> FindShared(std::string_view name);
  // Adds a shader to the set (replacing one of the same name). Main thread, at start-up or in
  // tests.
  static void AddToEngineSet(std::shared_ptr<Shader> shader);
  static void RemoveFromEngineSet(std::string_view name);
  // The set as it is before anything is added: "Standard", "Unlit/Texture", "Unlit/Color",
  // "Unlit/Transparent", "Sprites/Default", "UI/Default", "Hidden/BlitCopy".
  static void ResetEngineSet();
  static std::vector<std::string> EngineSetNames();

  // ---- Property ids
  // The id of the name, given on first use.
  static int PropertyToID(std::string_view name);
  // The id the name has, or 0 when it never got one (nothing is created).
  static int FindPropertyID(std::string_view name);
  // The name of an id, or empty.
  static const std::string& PropertyName(int id);
  // How many times PropertyToID was called (lookups of shader property ids are counted so that
  // callers that cache them can be checked).
  static long long propertyToIDCalls();

  // ---- Global values and keywords
  static ShaderProperties& globals();
  static void SetGlobalFloat(std::string_view name, float v) { globals().SetFloat(name, v); }
  static void SetGlobalInt(std::string_view name, int v) { globals().SetInt(name, v); }
  static void SetGlobalColor(std::string_view name, Color v) { globals().SetColor(name, v); }
  static void SetGlobalVector(std::string_view name, Vector4 v) { globals().SetVector(name, v); }
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& v) { globals().SetMatrix(name, v); }
  static void SetGlobalVectorArray(std::string_view name, std::vector<Vector4> v) {
    globals().SetVectorArray(name, std::move(v));
  }
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
    globals().SetTexture(name, std::move(t));
  }
  static float GetGlobalFloat(std::string_view name) { return globals().GetFloat(name); }
  static int GetGlobalInt(std::string_view name) { return globals().GetInt(name); }
  static Color GetGlobalColor(std::string_view name) { return globals().GetColor(name); }
  static Vector4 GetGlobalVector(std::string_view name) { return globals().GetVector(name); }
  static Matrix4x4 GetGlobalMatrix(std::string_view name) { return globals().GetMatrix(name); }
  static Texture* GetGlobalTexture(std::string_view name) { return globals().GetTexture(name); }
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);

 private:
  friend class World;
  // Global values and keywords cleared (a World starts).
  static void ResetGlobals();
};

class ShaderVariantCollection : public Object {
 public:
  explicit ShaderVariantCollection(std::string name) : Object(std::move(name)) {}

  std::vector<std::string> shaderNames;
  int variantCount = 0;
  bool isWarmedUp() const { return mWarmedUp; }
  void WarmUp() { mWarmedUp = true; }

 private:
  bool mWarmedUp = false;
};

}  // namespace engine
