#include "engine/ShaderProperties.h"

#include <algorithm>

#include "engine/Shader.h"

namespace engine {
namespace {

template <class Values>
auto FindIn(Values& values, int id) -> decltype(&values.front().second) {
  auto it = std::lower_bound(values.begin(), values.end(), id,
                             [](const auto& entry, int key) { return entry.first < key; });
  return it != values.end() && it->first == id ? &it->second : nullptr;
}

// The kinds that read each other: int and float, colour and vector.
template <class V>
float AsFloat(const V* v) {
  if (!v) return 0.0f;
  if (auto f = std::get_if<float>(v)) return *f;
  if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
  return 0.0f;
}
template <class V>
int AsInt(const V* v) {
  if (!v) return 0;
  if (auto i = std::get_if<int>(v)) return *i;
  if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
  return 0;
}
template <class V>
Vector4 AsVector(const V* v) {
  if (!v) return Vector4();
  if (auto x = std::get_if<Vector4>(v)) return *x;
  if (auto c = std::get_if<Color>(v)) return static_cast<Vector4>(*c);
  return Vector4();
}
template <class V>
Color AsColor(const V* v) {
  if (!v) return Color::clear();
  if (auto c = std::get_if<Color>(v)) return *c;
  if (auto x = std::get_if<Vector4>(v)) return {x->x, x->y, x->z, x->w};
  return Color::clear();
}
template <class V>
Matrix4x4 AsMatrix(const V* v) {
  if (v)
    if (auto m = std::get_if<Matrix4x4>(v)) return *m;
  return Matrix4x4::identity();
}
template <class V>
std::vector<Vector4> AsArray(const V* v) {
  if (v)
    if (auto a = std::get_if<std::vector<Vector4>>(v)) return *a;
  return {};
}

std::string STName(std::string_view textureName) {
  std::string name(textureName);
  name += "_ST";
  return name;
}

}  // namespace

// ---- PropertySnapshot ----

const SnapshotValue* PropertySnapshot::Find(int id) const { return FindIn(values, id); }

const SnapshotValue* PropertySnapshot::Find(std::string_view name) const {
  int id = Shader::FindPropertyID(name);
  return id != 0 ? Find(id) : nullptr;
}

float PropertySnapshot::GetFloat(std::string_view name) const { return AsFloat(Find(name)); }
int PropertySnapshot::GetInt(std::string_view name) const { return AsInt(Find(name)); }
Color PropertySnapshot::GetColor(std::string_view name) const { return AsColor(Find(name)); }
Vector4 PropertySnapshot::GetVector(std::string_view name) const { return AsVector(Find(name)); }
Matrix4x4 PropertySnapshot::GetMatrix(std::string_view name) const { return AsMatrix(Find(name)); }
std::vector<Vector4> PropertySnapshot::GetVectorArray(std::string_view name) const { return AsArray(Find(name)); }

Texture* PropertySnapshot::GetTexture(std::string_view name) const {
  const SnapshotValue* v = Find(name);
  auto t = v ? std::get_if<TextureHandle>(v) : nullptr;
  return t ? t->texture.Get() : nullptr;
}

int PropertySnapshot::GetTextureId(std::string_view name) const {
  const SnapshotValue* v = Find(name);
  auto t = v ? std::get_if<TextureHandle>(v) : nullptr;
  return t ? t->instanceId : 0;
}

// ---- ShaderProperties ----

bool ShaderProperties::Has(std::string_view name) const {
  int id = Shader::FindPropertyID(name);
  return id != 0 && Has(id);
}

const ShaderValue* ShaderProperties::Find(int id) const { return FindIn(mValues, id); }

namespace {

// Assigns a value of the kind `to` already holds; the plain kinds without the variant's visit.
void AssignSameKind(ShaderValue& to, ShaderValue&& from) {
  switch (from.index()) {
    case 0: *std::get_if<0>(&to) = *std::get_if<0>(&from); break;
    case 1: *std::get_if<1>(&to) = *std::get_if<1>(&from); break;
    case 2: *std::get_if<2>(&to) = *std::get_if<2>(&from); break;
    case 3: *std::get_if<3>(&to) = *std::get_if<3>(&from); break;
    case 4: *std::get_if<4>(&to) = *std::get_if<4>(&from); break;
    default: to = std::move(from); break;
  }
}
void AssignSameKind(ShaderValue& to, const ShaderValue& from) {
  switch (from.index()) {
    case 0: *std::get_if<0>(&to) = *std::get_if<0>(&from); break;
    case 1: *std::get_if<1>(&to) = *std::get_if<1>(&from); break;
    case 2: *std::get_if<2>(&to) = *std::get_if<2>(&from); break;
    case 3: *std::get_if<3>(&to) = *std::get_if<3>(&from); break;
    case 4: *std::get_if<4>(&to) = *std::get_if<4>(&from); break;
    default: to = from; break;
  }
}
static_assert(std::is_same_v<std::variant_alternative_t<4, ShaderValue>, Matrix4x4>,
              "the plain kinds are the first five");

}  // namespace

ShaderProperties& ShaderProperties::operator=(const ShaderProperties& other) {
  if (this == &other) return *this;
  const std::size_t n = other.mValues.size();
  bool sameLayout = mValues.size() == n;
  for (std::size_t i = 0; i < n && sameLayout; ++i)
    sameLayout = mValues[i].first == other.mValues[i].first &&
                 mValues[i].second.index() == other.mValues[i].second.index();
  if (!sameLayout) {
    mValues = other.mValues;
    return *this;
  }
  for (std::size_t i = 0; i < n; ++i) AssignSameKind(mValues[i].second, other.mValues[i].second);
  return *this;
}

void ShaderProperties::Set(int id, ShaderValue value) {
  auto it = std::lower_bound(mValues.begin(), mValues.end(), id,
                             [](const auto& entry, int key) { return entry.first < key; });
  if (it == mValues.end() || it->first != id)
    mValues.emplace(it, id, std::move(value));
  else if (it->second.index() == value.index())
    AssignSameKind(it->second, std::move(value));
  else
    it->second = std::move(value);
}

void ShaderProperties::SetFloat(std::string_view name, float value) { Set(Shader::PropertyToID(name), value); }
void ShaderProperties::SetInt(std::string_view name, int value) { Set(Shader::PropertyToID(name), value); }
void ShaderProperties::SetColor(std::string_view name, Color value) { Set(Shader::PropertyToID(name), value); }
void ShaderProperties::SetVector(std::string_view name, Vector4 value) { Set(Shader::PropertyToID(name), value); }
void ShaderProperties::SetMatrix(std::string_view name, const Matrix4x4& value) {
  Set(Shader::PropertyToID(name), value);
}
void ShaderProperties::SetVectorArray(std::string_view name, std::vector<Vector4> values) {
  Set(Shader::PropertyToID(name), std::move(values));
}
void ShaderProperties::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  Set(Shader::PropertyToID(name), std::move(texture));
}

Vector4 ShaderProperties::GetST(std::string_view textureName) const {
  const ShaderValue* v = Find(Shader::FindPropertyID(STName(textureName)));
  return v ? AsVector(v) : Vector4(1, 1, 0, 0);
}

void ShaderProperties::SetTextureScale(std::string_view textureName, Vector2 scale) {
  Vector4 st = GetST(textureName);
  SetVector(STName(textureName), {scale.x, scale.y, st.z, st.w});
}

void ShaderProperties::SetTextureOffset(std::string_view textureName, Vector2 offset) {
  Vector4 st = GetST(textureName);
  SetVector(STName(textureName), {st.x, st.y, offset.x, offset.y});
}

Vector2 ShaderProperties::GetTextureScale(std::string_view textureName) const {
  Vector4 st = GetST(textureName);
  return {st.x, st.y};
}

Vector2 ShaderProperties::GetTextureOffset(std::string_view textureName) const {
  Vector4 st = GetST(textureName);
  return {st.z, st.w};
}

float ShaderProperties::GetFloat(std::string_view name) const { return AsFloat(Find(Shader::FindPropertyID(name))); }
int ShaderProperties::GetInt(std::string_view name) const { return AsInt(Find(Shader::FindPropertyID(name))); }
Color ShaderProperties::GetColor(std::string_view name) const { return AsColor(Find(Shader::FindPropertyID(name))); }
Vector4 ShaderProperties::GetVector(std::string_view name) const {
  return AsVector(Find(Shader::FindPropertyID(name)));
}
Matrix4x4 ShaderProperties::GetMatrix(std::string_view name) const {
  return AsMatrix(Find(Shader::FindPropertyID(name)));
}
std::vector<Vector4> ShaderProperties::GetVectorArray(std::string_view name) const {
  return AsArray(Find(Shader::FindPropertyID(name)));
}

std::shared_ptr<Texture> ShaderProperties::GetTextureShared(std::string_view name) const {
  const ShaderValue* v = Find(Shader::FindPropertyID(name));
  auto t = v ? std::get_if<std::shared_ptr<Texture>>(v) : nullptr;
  return t && *t && !(*t)->IsDestroyed() ? *t : nullptr;
}

Texture* ShaderProperties::GetTexture(std::string_view name) const { return GetTextureShared(name).get(); }

void ShaderProperties::Merge(const ShaderProperties& other) {
  if (mValues.empty()) {
    mValues = other.mValues;
    return;
  }
  for (const auto& [id, value] : other.mValues) Set(id, value);
}

PropertySnapshot ShaderProperties::Snapshot() const {
  PropertySnapshot s;
  s.values.reserve(mValues.size());
  for (const auto& [id, value] : mValues) {
    std::visit(
        [&, id = id](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::shared_ptr<Texture>>) {
            s.values.emplace_back(id, TextureHandle{Ref<Texture>(v), v ? v->GetInstanceID() : 0});
          } else {
            s.values.emplace_back(id, v);
          }
        },
        value);
  }
  return s;
}

}  // namespace engine
