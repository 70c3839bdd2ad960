/*
 * Keeps shader values by property id in two lists sorted by id: fixed-size slots for float, int,
 * colour and vector, and a list of variants for matrices, vector arrays and textures. A setter
 * turns the name into an id, removes any value of that id from the other list, then writes its
 * own. A getter searches just the list that can hold its kind, converts between related kinds, and
 * falls back to a neutral value. Snapshot and values() walk both lists together to give one
 * ascending list, the order PropertySnapshot's binary search depends on.
 */
#include "engine/ShaderProperties.h"

#include <algorithm>

#include "engine/Shader.h"

namespace engine {
namespace {

// Binary search, so the pairs must be ascending by id. With ids 3, 7 and 9, a search for 5 stops
// at 7, sees a different id and gives null. The return type follows the constness of the
// container, and the pointer goes stale when the list changes.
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
// The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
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
// A vector's x, y, z, w become r, g, b, a as they are, without clamping to 0..1.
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

// The same readings from a slot.
float AsFloat(const PropertySlot* s) {
  if (!s) return 0.0f;
  if (s->kind == PropertySlot::Float) return s->f[0];
  if (s->kind == PropertySlot::Int) return static_cast<float>(s->i);
  return 0.0f;
}
// These overloads win over the templates above for a PropertySlot pointer, as a plain function
// beats a template on an equal match; the templates need a variant.
int AsInt(const PropertySlot* s) {
  if (!s) return 0;
  if (s->kind == PropertySlot::Int) return s->i;
  if (s->kind == PropertySlot::Float) return static_cast<int>(s->f[0]);
  return 0;
}
// Colour and vector fill the same four floats, so one read serves both kinds. A float or int slot
// does not widen to a vector; it reads as zero.
Vector4 AsVector(const PropertySlot* s) {
  if (!s || (s->kind != PropertySlot::Vector && s->kind != PropertySlot::Colour)) return Vector4();
  return {s->f[0], s->f[1], s->f[2], s->f[3]};
}
Color AsColor(const PropertySlot* s) {
  if (!s || (s->kind != PropertySlot::Vector && s->kind != PropertySlot::Colour)) return Color::clear();
  return {s->f[0], s->f[1], s->f[2], s->f[3]};
}

// The plain kinds go to slots; static_asserts keep the slot kinds numbered as the variant's.
static_assert(std::is_same_v<std::variant_alternative_t<PropertySlot::Float, ShaderValue>, float>);
static_assert(std::is_same_v<std::variant_alternative_t<PropertySlot::Int, ShaderValue>, int>);
static_assert(std::is_same_v<std::variant_alternative_t<PropertySlot::Colour, ShaderValue>, Color>);
static_assert(std::is_same_v<std::variant_alternative_t<PropertySlot::Vector, ShaderValue>, Vector4>);
// The first four alternatives of ShaderValue, indices 0 to 3, live in slots; index 4 (Matrix4x4)
// and above go to the heavy list. A new plain kind needs its place before the matrix, a Fill, a
// case in both conversions below and a higher count here.
constexpr std::size_t kPlainKinds = 4;

// Slots are reused when a name changes kind, so the unused channels are zeroed to leave nothing of
// an earlier colour or vector behind.
void Fill(PropertySlot& s, float v) {
  s.kind = PropertySlot::Float;
  s.f[0] = v;
  s.f[1] = s.f[2] = s.f[3] = 0;
}
// The number goes into i and f[0] is not set here, so readers must check the kind before choosing
// which of the two to read.
void Fill(PropertySlot& s, int v) {
  s.kind = PropertySlot::Int;
  s.f[1] = s.f[2] = s.f[3] = 0;
  s.i = v;
}
void Fill(PropertySlot& s, Color v) {
  s.kind = PropertySlot::Colour;
  s.f[0] = v.r, s.f[1] = v.g, s.f[2] = v.b, s.f[3] = v.a;
}
void Fill(PropertySlot& s, Vector4 v) {
  s.kind = PropertySlot::Vector;
  s.f[0] = v.x, s.f[1] = v.y, s.f[2] = v.z, s.f[3] = v.w;
}

// Float leaves the switch by break and is returned at the end, so every path returns a value. Each
// return has the exact type of its alternative, which keeps an int an int in the variant.
ShaderValue ToValue(const PropertySlot& s) {
  switch (s.kind) {
    case PropertySlot::Int: return s.i;
    case PropertySlot::Colour: return Color{s.f[0], s.f[1], s.f[2], s.f[3]};
    case PropertySlot::Vector: return Vector4{s.f[0], s.f[1], s.f[2], s.f[3]};
    case PropertySlot::Float: break;
  }
  return s.f[0];
}

SnapshotValue ToSnapshot(const PropertySlot& s) {
  switch (s.kind) {
    case PropertySlot::Int: return s.i;
    case PropertySlot::Colour: return Color{s.f[0], s.f[1], s.f[2], s.f[3]};
    case PropertySlot::Vector: return Vector4{s.f[0], s.f[1], s.f[2], s.f[3]};
    case PropertySlot::Float: break;
  }
  return s.f[0];
}

// For example, "_MainTex" gives "_MainTex_ST".
std::string STName(std::string_view textureName) {
  std::string name(textureName);
  name += "_ST";
  return name;
}

}  // namespace

// ---- PropertySnapshot ----

const SnapshotValue* PropertySnapshot::Find(int id) const { return FindIn(values, id); }

// Uses FindPropertyID, whose 0 means that the name has no id; no search is made then.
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

// Null when the name is missing, holds another kind, or its texture is gone. The handle is weak,
// so the returned pointer does not keep the texture alive.
Texture* PropertySnapshot::GetTexture(std::string_view name) const {
  const SnapshotValue* v = Find(name);
  auto t = v ? std::get_if<TextureHandle>(v) : nullptr;
  return t ? t->texture.Get() : nullptr;
}

// Reads the stored number and not the texture, so it still answers after the texture is destroyed.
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

// The pointer leads into mSlots, so use it before anything is inserted or erased.
const PropertySlot* ShaderProperties::FindSlot(int id) const {
  const PropertySlot* it =
      std::lower_bound(mSlots.begin(), mSlots.end(), id, [](const PropertySlot& s, int key) { return s.id < key; });
  return it != mSlots.end() && it->id == id ? it : nullptr;
}

const ShaderValue* ShaderProperties::FindHeavy(int id) const { return mHeavy.empty() ? nullptr : FindIn(mHeavy, id); }

// Finds the slot of this id or inserts one at its sorted place. A new slot has only its id set
// here; the caller must fill in kind and value at once.
PropertySlot& ShaderProperties::SlotFor(int id) {
  PropertySlot* it =
      std::lower_bound(mSlots.begin(), mSlots.end(), id, [](const PropertySlot& s, int key) { return s.id < key; });
  if (it != mSlots.end() && it->id == id) return *it;
  // Only a new slot needs this: an id that already has a slot cannot have a heavy value too. It
  // touches mHeavy alone, so the position found in mSlots still holds.
  EraseHeavy(id);
  PropertySlot* slot = mSlots.Insert(static_cast<uint32_t>(it - mSlots.begin()));
  slot->id = id;
  return *slot;
}

void ShaderProperties::EraseHeavy(int id) {
  if (mHeavy.empty()) return;
  auto it = std::lower_bound(mHeavy.begin(), mHeavy.end(), id,
                             [](const auto& entry, int key) { return entry.first < key; });
  if (it != mHeavy.end() && it->first == id) mHeavy.erase(it);
}

// The mirror of SlotFor: the id's slot goes first, so that the id is never in both lists, then the
// value is replaced or inserted at its sorted place.
void ShaderProperties::SetHeavy(int id, ShaderValue value) {
  const PropertySlot* slot = FindSlot(id);
  if (slot) mSlots.Erase(static_cast<uint32_t>(slot - mSlots.begin()));
  auto it = std::lower_bound(mHeavy.begin(), mHeavy.end(), id,
                             [](const auto& entry, int key) { return entry.first < key; });
  if (it != mHeavy.end() && it->first == id)
    it->second = std::move(value);
  else
    mHeavy.emplace(it, id, std::move(value));
}

void ShaderProperties::Set(int id, ShaderValue value) {
  if (value.index() >= kPlainKinds) return SetHeavy(id, std::move(value));
  PropertySlot& slot = SlotFor(id);
  // visit compiles the lambda for every alternative, and Fill exists only for the plain four,
  // hence the compile-time test. The heavy kinds have already returned above.
  std::visit(
      [&slot](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float> || std::is_same_v<std::decay_t<decltype(v)>, int> ||
                      std::is_same_v<std::decay_t<decltype(v)>, Color> ||
                      std::is_same_v<std::decay_t<decltype(v)>, Vector4>)
          Fill(slot, v);
      },
      value);
}

void ShaderProperties::SetFloat(int id, float value) { Fill(SlotFor(id), value); }
void ShaderProperties::SetVector(int id, Vector4 value) { Fill(SlotFor(id), value); }

void ShaderProperties::SetFloat(std::string_view name, float value) { Fill(SlotFor(Shader::PropertyToID(name)), value); }
void ShaderProperties::SetInt(std::string_view name, int value) { Fill(SlotFor(Shader::PropertyToID(name)), value); }
void ShaderProperties::SetColor(std::string_view name, Color value) { Fill(SlotFor(Shader::PropertyToID(name)), value); }
void ShaderProperties::SetVector(std::string_view name, Vector4 value) {
  Fill(SlotFor(Shader::PropertyToID(name)), value);
}
void ShaderProperties::SetMatrix(std::string_view name, const Matrix4x4& value) {
  SetHeavy(Shader::PropertyToID(name), value);
}
void ShaderProperties::SetVectorArray(std::string_view name, std::vector<Vector4> values) {
  SetHeavy(Shader::PropertyToID(name), std::move(values));
}
// A null texture is stored as an entry: Has then says true while GetTexture gives null.
void ShaderProperties::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  SetHeavy(Shader::PropertyToID(name), std::move(texture));
}

// The default (1, 1, 0, 0) applies only when no slot exists; a float or int stored under that name
// reads as all zeros.
Vector4 ShaderProperties::GetST(std::string_view textureName) const {
  const PropertySlot* s = FindSlot(Shader::FindPropertyID(STName(textureName)));
  return s ? AsVector(s) : Vector4(1, 1, 0, 0);
}

// Scale and offset share one vector, so each setter reads it and writes back the other half. From
// unset, scale (2, 2) stores (2, 2, 0, 0); offset (0.5, 0) then makes it (2, 2, 0.5, 0).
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

// The plain getters search the slots alone, so a name that holds a matrix, array or texture reads
// as the neutral value.
float ShaderProperties::GetFloat(std::string_view name) const { return AsFloat(FindSlot(Shader::FindPropertyID(name))); }
int ShaderProperties::GetInt(std::string_view name) const { return AsInt(FindSlot(Shader::FindPropertyID(name))); }
Color ShaderProperties::GetColor(std::string_view name) const { return AsColor(FindSlot(Shader::FindPropertyID(name))); }
Vector4 ShaderProperties::GetVector(std::string_view name) const {
  return AsVector(FindSlot(Shader::FindPropertyID(name)));
}
Matrix4x4 ShaderProperties::GetMatrix(std::string_view name) const {
  return AsMatrix(FindHeavy(Shader::FindPropertyID(name)));
}
std::vector<Vector4> ShaderProperties::GetVectorArray(std::string_view name) const {
  return AsArray(FindHeavy(Shader::FindPropertyID(name)));
}

// A texture can be marked destroyed while this set still holds its shared pointer, so both null
// and destroyed are checked.
std::shared_ptr<Texture> ShaderProperties::GetTextureShared(std::string_view name) const {
  const ShaderValue* v = FindHeavy(Shader::FindPropertyID(name));
  auto t = v ? std::get_if<std::shared_ptr<Texture>>(v) : nullptr;
  return t && *t && !(*t)->IsDestroyed() ? *t : nullptr;
}

// The temporary shared pointer ends with this statement; the texture then lives on through the one
// stored in mHeavy, so the raw pointer is good only while some owner remains.
Texture* ShaderProperties::GetTexture(std::string_view name) const { return GetTextureShared(name).get(); }

// Names that `other` lacks keep their values here. SlotFor and SetHeavy each clear the id from the
// opposite list, so a name may change kind in a merge. Textures are shared, not duplicated.
void ShaderProperties::Merge(const ShaderProperties& other) {
  if (empty()) {
    *this = other;
    return;
  }
  for (const PropertySlot& s : other.mSlots) {
    PropertySlot& to = SlotFor(s.id);
    to = s;
  }
  for (const auto& [id, value] : other.mHeavy) SetHeavy(id, value);
}

// Merges the two sorted lists, taking the smaller id each time; no id is in both, so ties cannot
// occur. Slots 2 and 8 with heavy 5 come out as 2, 5, 8.
PropertySnapshot ShaderProperties::Snapshot() const {
  PropertySnapshot s;
  s.values.reserve(size());
  auto slot = mSlots.begin();
  auto heavy = mHeavy.begin();
  while (slot != mSlots.end() || heavy != mHeavy.end()) {
    if (heavy == mHeavy.end() || (slot != mSlots.end() && slot->id < heavy->first)) {
      s.values.emplace_back(slot->id, ToSnapshot(*slot));
      ++slot;
      continue;
    }
    // A texture turns into a weak handle plus its present instance id (0 for a null one), so a
    // snapshot does not prolong its life. Matrices and arrays are copied whole.
    std::visit(
        [&, id = heavy->first](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::shared_ptr<Texture>>)
            s.values.emplace_back(id, TextureHandle{Ref<Texture>(v), v ? v->GetInstanceID() : 0});
          else
            s.values.emplace_back(id, v);
        },
        heavy->second);
    ++heavy;
  }
  return s;
}

// The same walk as Snapshot, but textures stay shared pointers, so the returned list keeps them
// alive.
std::vector<std::pair<int, ShaderValue>> ShaderProperties::values() const {
  std::vector<std::pair<int, ShaderValue>> out;
  out.reserve(size());
  auto slot = mSlots.begin();
  auto heavy = mHeavy.begin();
  while (slot != mSlots.end() || heavy != mHeavy.end()) {
    if (heavy == mHeavy.end() || (slot != mSlots.end() && slot->id < heavy->first)) {
      out.emplace_back(slot->id, ToValue(*slot));
      ++slot;
    } else {
      out.push_back(*heavy++);
    }
  }
  return out;
}

}  // namespace engine
