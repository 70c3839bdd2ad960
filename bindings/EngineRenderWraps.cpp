/*
 * Lets scripts create a material property block, fill it by property name, read it back and clear
 * it. Each function below forwards to the block it is given, and the wrapper binds them all as one
 * flat class.
 */
#include "bindings/EngineRenderWraps.h"

#include <memory>
#include <string_view>

#include "core/script/ScriptClass.h"
#include "engine/ShaderProperties.h"
#include "engine/Texture.h"

namespace bindings {

namespace {
using B = engine::MaterialPropertyBlock;
// The base's members, as the block's own (scripts see no base class).
void SetFloat(B* b, std::string_view name, float v) { b->SetFloat(name, v); }
void SetInt(B* b, std::string_view name, int v) { b->SetInt(name, v); }
void SetColor(B* b, std::string_view name, engine::Color v) { b->SetColor(name, v); }
void SetVector(B* b, std::string_view name, engine::Vector4 v) { b->SetVector(name, v); }
// The texture comes in as a shared pointer and is moved on to the block, while GetTexture below
// returns a bare pointer that carries no ownership.
void SetTexture(B* b, std::string_view name, std::shared_ptr<engine::Texture> t) { b->SetTexture(name, std::move(t)); }
float GetFloat(B* b, std::string_view name) { return b->GetFloat(name); }
int GetInt(B* b, std::string_view name) { return b->GetInt(name); }
engine::Color GetColor(B* b, std::string_view name) { return b->GetColor(name); }
engine::Vector4 GetVector(B* b, std::string_view name) { return b->GetVector(name); }
engine::Texture* GetTexture(B* b, std::string_view name) { return b->GetTexture(name); }
// The script name differs from the native one: HasProperty calls Has.
bool HasProperty(B* b, std::string_view name) { return b->Has(name); }
void Clear(B* b) { b->Clear(); }
bool IsEmpty(B* b) { return b->isEmpty(); }
}  // namespace

// A value the scripts copy out of a model (bakerMatBlock) and write back.
void Wrap_MaterialPropertyBlock(script::Registrar& r) {
  // No base type is passed to BeginClass, so a member missing from this list cannot be found
  // through a parent. The empty constructor lets a script start a block of its own, and isEmpty is
  // read as a field, not called.
  r.BeginClass<B>("MaterialPropertyBlock")
      .New<script::Ctor<>>()
      .Func<&SetFloat>("SetFloat")
      .Func<&SetInt>("SetInt")
      .Func<&SetColor>("SetColor")
      .Func<&SetVector>("SetVector")
      .Func<&SetTexture>("SetTexture")
      .Func<&GetFloat>("GetFloat")
      .Func<&GetInt>("GetInt")
      .Func<&GetColor>("GetColor")
      .Func<&GetVector>("GetVector")
      .Func<&GetTexture>("GetTexture")
      .Func<&HasProperty>("HasProperty")
      .Func<&Clear>("Clear")
      .ReadOnly<&IsEmpty>("isEmpty")
      .End();
}

}  // namespace bindings
