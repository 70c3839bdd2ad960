/*
 * Registers the character-model classes with the script layer: each wrapper opens a builder on the
 * Registrar, chains the members onto it and closes it with End. Where a native member cannot be
 * bound as it is, a small free function adapts it, and the builder takes that function's address
 * as a template argument. Factor maps have their own path: a Traits specialization pushes a shared
 * native map as a userdata and accepts either that userdata or a plain table in return. The
 * metatable behind those userdata is shared within a Lua state and built on the first push.
 */
#include "bindings/ModelWraps.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/ScriptMaps.h"
#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "map/XModelConst.h"
#include "map/XModelMeta.h"
#include "map/XModelMorph.h"
#include "map/XModelMorphAsset.h"
#include "map/XModelPartMeta.h"

using script::Ctor;

namespace {

using Factors = XModelMorph::Factors;
using BodyPartType = XModelConst::BodyPartType;

// A factor map as the scripts hold it: the native map itself, so `factors[k] = v` reaches the
// owner (a morph, an asset's target map). nil when the owner has none.
struct FactorMap {
  std::shared_ptr<Factors> map;
};

// ---- the factor map object: a userdata sharing the map, keyed by factor number ----
struct FactorBox {
  // This share keeps the map alive as long as the script holds the userdata, even after the owner
  // is gone. If the owner is given another map, a userdata pushed earlier still refers to the old
  // one.
  std::shared_ptr<Factors> map;
};

char gFactorMetaKey;  // its address keys the metatable in each state's registry

// Doubles as the type test: any value that is not a factor map gives null, and the stack is left
// as it was found. Until the first push in a state the registry slot is nil, so nothing can match.
FactorBox* FactorAt(lua_State* L, int idx) {
  // A matching size alone proves nothing, since another userdata may be just as large; the
  // metatable comparison below decides.
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(FactorBox)) return nullptr;
  if (!lua_getmetatable(L, idx)) return nullptr;
  lua_pushlightuserdata(L, &gFactorMetaKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool ours = lua_rawequal(L, -1, -2) != 0;
  // Both metatables are popped before idx is used again, so a negative idx names the userdata once
  // more.
  lua_pop(L, 2);
  return ours ? static_cast<FactorBox*>(lua_touserdata(L, idx)) : nullptr;
}

// A whole factor number at idx, or none.
std::optional<BodyPartType> KeyAt(lua_State* L, int idx) {
  // Testing the type itself, not convertibility, keeps the string "3" from passing as the key 3.
  if (lua_type(L, idx) != LUA_TNUMBER) return std::nullopt;
  const double d = lua_tonumber(L, idx);
  const int32_t k = script::TruncTo<int32_t>(d);
  // The round trip rejects fractions: 3.0 becomes 3 and compares equal, while 2.5 becomes 2 and
  // does not. NaN equals nothing, so it is refused too.
  if (static_cast<double>(k) != d) return std::nullopt;
  return static_cast<BodyPartType>(k);
}

// A bad or absent key returns no result, which the script reads as nil; only writing with a bad
// key raises an error.
int FactorIndex(lua_State* L) {
  FactorBox* box = FactorAt(L, 1);
  auto key = KeyAt(L, 2);
  if (!box || !key) return 0;
  // Uses find, not operator[], so that reading a missing factor does not insert a zero entry into
  // the owner's map.
  auto it = box->map->find(*key);
  if (it == box->map->end()) return 0;
  lua_pushnumber(L, it->second);
  return 1;
}

// A number sets the factor; nil removes it.
int FactorNewIndex(lua_State* L) {
  FactorBox* box = FactorAt(L, 1);
  auto key = KeyAt(L, 2);
  if (!box || !key) return luaL_error(L, "a factor map takes whole numbers as keys");
  // Erasing an absent key does nothing, so clearing a factor twice is harmless, as with a Lua
  // table.
  if (lua_isnil(L, 3)) {
    box->map->erase(*key);
    return 0;
  }
  // Numeric text such as "0.5" is refused as well, because the type is tested without conversion.
  if (lua_type(L, 3) != LUA_TNUMBER) return luaL_error(L, "a factor is a number");
  (*box->map)[*key] = static_cast<float>(lua_tonumber(L, 3));
  return 0;
}

// Gives the number of entries, not the highest key: a map holding keys 2 and 7 has length 2, so
// counting from 1 to the length does not visit its entries.
int FactorLen(lua_State* L) {
  FactorBox* box = FactorAt(L, 1);
  lua_pushnumber(L, box ? static_cast<lua_Number>(box->map->size()) : 0);
  return 1;
}

// Lua frees the block itself but knows nothing of the C++ object in it, so the destructor is
// called by hand to release the share of the map.
int FactorGc(lua_State* L) {
  if (FactorBox* box = FactorAt(L, 1)) box->~FactorBox();
  return 0;
}

void PushFactorBox(lua_State* L, std::shared_ptr<Factors> map) {
  void* mem = lua_newuserdata(L, sizeof(FactorBox));
  // The box is constructed before the metatable is attached at the end, so the collector can never
  // run FactorGc on raw memory.
  new (mem) FactorBox{std::move(map)};
  lua_pushlightuserdata(L, &gFactorMetaKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // Only the first push in a state gets here. The nil is replaced by the new table in the same
  // stack slot, so lua_setmetatable below finds the metatable on top in either case.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    // Room for five fields: the four functions and __metatable.
    lua_createtable(L, 0, 5);
    const std::pair<const char*, lua_CFunction> fns[] = {
        {"__index", FactorIndex}, {"__newindex", FactorNewIndex}, {"__len", FactorLen}, {"__gc", FactorGc}};
    for (const auto& [name, fn] : fns) {
      lua_pushcfunction(L, fn);
      lua_setfield(L, -2, name);
    }
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");  // scripts cannot reach or swap it
    lua_pushlightuserdata(L, &gFactorMetaKey);
    // With the key on top, the table is at -2; its copy becomes the value. The rawset pops key and
    // copy, leaving the original table for lua_setmetatable.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_setmetatable(L, -2);
}

}  // namespace

namespace script {

template <>
struct IsLibraryType<FactorMap> : std::true_type {};

// Arguments: nil, a factor map object (its map is shared) or a table of factor number to factor.
template <>
struct Traits<FactorMap> {
  // Any table is accepted here without a look at its entries; a bad key or value comes to light
  // only in Check.
  static bool Is(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) || lua_istable(L, idx) || FactorAt(L, idx) != nullptr;
  }
  // The two accepted forms differ in ownership: a factor map object hands over its own map, so
  // later edits show on both sides, while a table is copied into a new map and later edits to the
  // table have no effect.
  static FactorMap Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (FactorBox* box = FactorAt(L, idx)) return {box->map};
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "Dictionary<Tovrin.XModelConst.BodyPartType,float>");
    // The loop pushes onto the stack, which would shift a relative index. With four values on the
    // stack, -1 becomes 4 + (-1) + 1 = 4 and stays valid.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    auto map = std::make_shared<Factors>();
    // A nil key asks lua_next for the first entry.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      auto key = KeyAt(L, -2);
      // ThrowType must not return, as the next line dereferences key.
      if (!key) detail::ThrowType(L, -2, "a whole factor number");
      (*map)[*key] = Traits<float>::Check(L, -1);
      // Drops the value but leaves the key, which lua_next needs to find the following entry.
      lua_pop(L, 1);
    }
    return {std::move(map)};
  }
  // Each push makes a new userdata, and there is no __eq, so two reads of the same map are not
  // equal under == in a script although they share their contents.
  static void Push(lua_State* L, const FactorMap& m) {
    if (m.map)
      PushFactorBox(L, m.map);
    else
      lua_pushnil(L);
  }
};

}  // namespace script

namespace bindings {

namespace {

// ---- XModelConst ----
using C = XModelConst;

std::string LayerName() { return C::MODEL_LAYER_NAME; }
// The return type makes this separator, like the next one, reach scripts as an integer.
int32_t ActSplit() { return C::MODEL_ACT_SPLIT; }
int32_t NameSplit() { return C::MODEL_NAME_SPLIT; }

using IdNames = ScriptMaybeMap<std::map<int32_t, std::string>>;
using NameIds = ScriptMaybeMap<std::map<std::string, int32_t>>;

IdNames GetMorphList() { return {C::boneMorphList}; }
// The table is static, so an assignment from a script replaces it for every user of XModelConst,
// not for one object.
void SetMorphList(IdNames v) { C::boneMorphList = std::move(v.map); }

// The bone tables' name and id constants, one pair per row.
template <const XModelBoneRow* Rows, std::size_t I>
const char* RowBoneName() {
  return Rows[I].name;
}
template <const XModelBoneRow* Rows, std::size_t I>
int32_t RowBoneId() {
  return Rows[I].id;
}
// ReadOnly takes a function address at compile time and so cannot carry a row number. Each index
// therefore instantiates its own pair of functions: three rows would give six functions and six
// constants.
template <const XModelBoneRow* Rows, std::size_t... I>
void BoneConstants(script::ClassBuilder<C>& b, std::index_sequence<I...>) {
  ((b.ReadOnly<&RowBoneName<Rows, I>>(Rows[I].nameConst), b.ReadOnly<&RowBoneId<Rows, I>>(Rows[I].idConst)), ...);
}

// ---- XModelAnim ----
using A = XModelAnim;

NameIds GetAnimNames() { return {A::modelAnimNameDict}; }
void SetAnimNames(NameIds v) { A::modelAnimNameDict = std::move(v.map); }
IdNames GetAnimIds() { return {A::modelAnimIdDict}; }
void SetAnimIds(IdNames v) { A::modelAnimIdDict = std::move(v.map); }
// Has no setter beside it, as animIdleContent is registered through ReadOnly.
ScriptMap<std::map<int32_t, std::map<int32_t, std::string>>> GetIdleContent() { return {A::animIdleContent()}; }

// Each clip's name constant: its id constant's name and "Name".
template <std::size_t I>
const char* ClipName() {
  return A::kClipRows[I].name;
}
template <std::size_t... I>
void ClipNameConstants(script::ClassBuilder<A>& b, std::index_sequence<I...>) {
  // Static storage keeps the text behind c_str() alive after this function returns, so the names
  // stay valid even for a builder that keeps the pointer.
  static const std::string names[] = {std::string(A::kClipRows[I].idConst) + "Name"...};
  (b.ReadOnly<&ClipName<I>>(names[I].c_str()), ...);
}

// ---- XModelAnimGroup ----
using G = XModelAnimGroup;
using GroupChildren = ScriptMaybeMap<std::map<int32_t, std::map<int32_t, std::string>>>;

// Taking the dictionary's address as a template argument lets one getter and setter pair serve all
// four id-to-name tables; the pair below does the same for the four name-to-id tables.
template <G::IdNames* Dict>
IdNames GetIdNames() {
  return {*Dict};
}
template <G::IdNames* Dict>
void SetIdNames(IdNames v) {
  *Dict = std::move(v.map);
}
template <G::NameIds* Dict>
NameIds GetNameIds() {
  return {*Dict};
}
template <G::NameIds* Dict>
void SetNameIds(NameIds v) {
  *Dict = std::move(v.map);
}
GroupChildren GetGroupChildren() { return {G::animGroupIdChildDict}; }
void SetGroupChildren(GroupChildren v) { G::animGroupIdChildDict = std::move(v.map); }
// The name form first, as for FindBonePoint.
bool InGroupByName(std::string_view group, int32_t id) { return G::IsAnimNameInGroup(group, id); }
bool InGroupById(int32_t group, int32_t id) { return G::IsAnimNameInGroup(group, id); }

template <std::size_t I>
const char* GroupName() {
  return G::kGroupRows[I].name;
}
template <std::size_t... I>
void GroupNameConstants(script::ClassBuilder<G>& b, std::index_sequence<I...>) {
  // Static for the same reason as the clip names: the pointers passed on must outlive the call.
  static const std::string names[] = {std::string(G::kGroupRows[I].idConst) + "Name"...};
  (b.ReadOnly<&GroupName<I>>(names[I].c_str()), ...);
}

// ---- XModelPartMeta ----
using P = XModelPartMeta;

// By name or by id, chosen by the argument's type: the name form is tried first, since the id
// form would also take numeric text.
engine::Transform* BonePointByName(P* p, std::string_view name) { return p->FindBonePoint(name); }
engine::Transform* BonePointById(P* p, int32_t id) { return p->FindBonePoint(id); }
void AddBonePoint(P* p, std::string name, engine::GameObject* go) { p->AddBonePoint(std::move(name), go); }
// Both accessors dereference the list pointer unchecked, so morphObjectList must be set. The list
// is returned by value; a script changes the native one by assigning a whole list.
P::ObjectList GetMorphObjects(P* p) { return *p->morphObjectList; }
// The list object stays the one the body's morph shares; only its contents change.
void SetMorphObjects(P* p, P::ObjectList v) { *p->morphObjectList = std::move(v); }

// ---- XModelMeta ----
using M = XModelMeta;
void AddAnimGroup(M* m, int32_t key, std::string path) { m->AddAnimGroup(key, std::move(path)); }

// ---- XModelMorph and the factor assets ----
FactorMap GetMorphFactors(XModelMorph* m) { return {m->dicBodyMorphVal}; }
// Replaces the pointer, not the contents. Assigning one factor map object to two morphs makes them
// share it, a table gives the morph a map of its own, and nil leaves it without one.
void SetMorphFactors(XModelMorph* m, FactorMap v) { m->dicBodyMorphVal = std::move(v.map); }

using Dictionary = ScriptableObjectDictionary<BodyPartType, float>;
// Builds a new list of plain integers, so editing the result does not reach the dictionary until
// it is assigned back through SetKeys.
std::vector<int32_t> GetKeys(Dictionary* d) {
  std::vector<int32_t> out;
  out.reserve(d->keys.size());
  for (BodyPartType k : d->keys) out.push_back(static_cast<int32_t>(k));
  return out;
}
// Touches the keys alone; values is a separate list that is neither resized nor reordered to
// match.
void SetKeys(Dictionary* d, std::vector<int32_t> v) {
  d->keys.clear();
  for (int32_t k : v) d->keys.push_back(static_cast<BodyPartType>(k));
}
std::vector<float> GetValues(Dictionary* d) { return d->values; }
void SetValues(Dictionary* d, std::vector<float> v) { d->values = std::move(v); }
FactorMap GetTarget(Dictionary* d) { return {d->Target()}; }
// As with the morph's factors, an object passed in arrives as the same map and nil arrives as an
// empty pointer.
void SetTarget(Dictionary* d, FactorMap v) { d->SetTarget(std::move(v.map)); }

}  // namespace

void Wrap_XModelConst(script::Registrar& r) {
  // The builder is kept in a variable because the bone helpers need it by reference between the
  // chained calls.
  auto b = r.BeginClass<C>("XModelConst");
  b.New<Ctor<>>()
      .Func<&C::GetModelType>("GetModelType")
      .Func<&C::IsModelPartKey>("IsModelPartKey")
      .Func<&C::GetBoneId>("GetBoneId")
      .Func<&C::GetBoneName>("GetBoneName")
      .Func<&C::GetBoneMorphId>("GetBoneMorphId")
      .Func<&C::GetBoneMorphName>("GetBoneMorphName")
      .Var<&GetMorphList, &SetMorphList>("boneMorphList")
      .ReadOnly<&LayerName>("MODEL_LAYER_NAME")
      .ReadOnly<&ActSplit>("MODEL_ACT_SPLIT")
      .ReadOnly<&NameSplit>("MODEL_NAME_SPLIT")
      .ReadOnly<&C::MODEL_TYPE_DEFAULT>("MODEL_TYPE_DEFAULT")
      .ReadOnly<&C::MODEL_TYPE_HIGH>("MODEL_TYPE_HIGH")
      .ReadOnly<&C::MODEL_TYPE_LOW>("MODEL_TYPE_LOW")
      .ReadOnly<&C::MODEL_TYPE_WORST>("MODEL_TYPE_WORST")
      .ReadOnly<&C::MODEL_TYPE_COUNT>("MODEL_TYPE_COUNT")
      .ReadOnly<&C::MODEL_SUFFIX_HIGH>("MODEL_SUFFIX_HIGH")
      .ReadOnly<&C::MODEL_SUFFIX_LOW>("MODEL_SUFFIX_LOW")
      .ReadOnly<&C::MODEL_SUFFIX_WORST>("MODEL_SUFFIX_WORST")
      .ReadOnly<&C::MODEL_PART_BODY>("MODEL_PART_BODY")
      .ReadOnly<&C::MODEL_PART_FACE>("MODEL_PART_FACE")
      .ReadOnly<&C::MODEL_PART_HAIR>("MODEL_PART_HAIR")
      .ReadOnly<&C::MODEL_PART_WEAPON>("MODEL_PART_WEAPON")
      .ReadOnly<&C::MODEL_PART_01>("MODEL_PART_01")
      .ReadOnly<&C::MODEL_BASE_ACT>("MODEL_BASE_ACT");
  // The array's size becomes a compile-time index sequence, so a row added to the table gets its
  // constants without a change here.
  BoneConstants<C::boneKeyList>(b, std::make_index_sequence<std::size(C::boneKeyList)>{});
  BoneConstants<C::kBoneMorphRows>(b, std::make_index_sequence<std::size(C::kBoneMorphRows)>{});
  b.Const("MODEL_PART_COUNT", C::MODEL_PART_COUNT).End();
}

void Wrap_XModelPartMeta(script::Registrar& r) {
  // No New is registered, so this wrapper gives scripts no constructor; the same holds for
  // XModelMeta and XModelMorph.
  r.BeginClass<P, engine::MonoBehaviour>("XModelPartMeta")
      .Func<&P::Clear>("Clear")
      .Func<&BonePointByName, &BonePointById>("FindBonePoint")
      .Func<&AddBonePoint>("AddBonePoint")
      .Func<&P::AddMorphObject>("AddMorphObject")
      .Func<&P::OnHitEvent>("OnHitEvent")
      .Var<&P::metaPartKey>("metaPartKey")
      .Var<&P::metaPartNo>("metaPartNo")
      .Var<&P::BoneNameList>("BoneNameList")
      .Var<&P::BoneObjList>("BoneObjList")
      .Var<&GetMorphObjects, &SetMorphObjects>("morphObjectList")
      .Var<&P::OnAnimationHit>("OnAnimationHit")
      .End();
}

void Wrap_XModelMeta(script::Registrar& r) {
  r.BeginClass<M, engine::MonoBehaviour>("XModelMeta")
      .Func<&M::Clear>("Clear")
      .Func<&AddAnimGroup>("AddAnimGroup")
      .Func<&M::FindAnimGroup>("FindAnimGroup")
      .Var<&M::groupMainRoot>("groupMainRoot")
      .Var<&M::groupMainBodyRoot>("groupMainBodyRoot")
      .Var<&M::animGroupKeyList>("animGroupKeyList")
      .Var<&M::animGroupPathList>("animGroupPathList")
      .Var<&M::runtimeAnimId>("runtimeAnimId")
      .Var<&M::runtimeAnimGroupId>("runtimeAnimGroupId")
      .Var<&M::runtimeAnimCtrl>("runtimeAnimCtrl")
      .End();
}

void Wrap_XModelAnim(script::Registrar& r) {
  auto b = r.BeginClass<A>("XModelAnim");
  b.New<Ctor<>>()
      .Func<&A::IsIdleAnim>("IsIdleAnim")
      .Func<&A::IsIdleChild>("IsIdleChild")
      .Func<&A::GetAnimId>("GetAnimId")
      .Func<&A::GetAnimName>("GetAnimName")
      .Func<&A::IsAnimNameSameId>("IsAnimNameSameId")
      .Var<&GetAnimNames, &SetAnimNames>("modelAnimNameDict")
      .Var<&GetAnimIds, &SetAnimIds>("modelAnimIdDict")
      .ReadOnly<&A::AnimStateName>("AnimStateName")
      .ReadOnly<&A::AnimStateSwitchName>("AnimStateSwitchName")
      .ReadOnly<&A::AnimStateAutoSwitchName>("AnimStateAutoSwitchName")
      .ReadOnly<&A::AnimStateWaitInitName>("AnimStateWaitInitName");
  ClipNameConstants(b, std::make_index_sequence<std::size(A::kClipRows)>{});
  b.ReadOnly<&A::default_IdleId>("default_IdleId").ReadOnly<&GetIdleContent>("animIdleContent");
  // A run-time loop is enough here because Const takes the value itself, while the names above
  // need one function per row. A row with idConst "Run" and id 7 would yield Run = 7 and a RunName
  // constant.
  for (const XModelClipRow& row : A::kClipRows) b.Const(row.idConst, row.id);
  b.Const("riderIdBegin", A::riderIdBegin).Const("riderIdEnd", A::riderIdEnd).End();
}

void Wrap_XModelAnimGroup(script::Registrar& r) {
  auto b = r.BeginClass<G>("XModelAnimGroup");
  b.New<Ctor<>>()
      .Func<&G::GetAnimGroupName>("GetAnimGroupName")
      .Func<&G::GetAnimGroupNameSkill>("GetAnimGroupNameSkill")
      .Func<&G::GetAnimGroupNameNpc>("GetAnimGroupNameNpc")
      .Func<&G::GetAnimGroupNameGear>("GetAnimGroupNameGear")
      .Func<&G::GetAnimGroupId>("GetAnimGroupId")
      .Func<&G::GetAnimGroupIdSkill>("GetAnimGroupIdSkill")
      .Func<&G::GetAnimGroupIdNpc>("GetAnimGroupIdNpc")
      .Func<&G::GetAnimGroupIdHGear>("GetAnimGroupIdHGear")
      .Func<&InGroupByName, &InGroupById>("IsAnimNameInGroup")
      .Func<&G::IsAnimNameInSkillGroup>("IsAnimNameInSkillGroup")
      .Func<&G::IsAnimNameInGearGroup>("IsAnimNameInGearGroup")
      .Var<&GetIdNames<&G::modelAnimGroupNameDict>, &SetIdNames<&G::modelAnimGroupNameDict>>(
          "modelAnimGroupNameDict")
      .Var<&GetNameIds<&G::modelAnimGroupIdDict>, &SetNameIds<&G::modelAnimGroupIdDict>>("modelAnimGroupIdDict")
      .Var<&GetIdNames<&G::modelAnimGroupSkillNameDict>, &SetIdNames<&G::modelAnimGroupSkillNameDict>>(
          "modelAnimGroupSkillNameDict")
      .Var<&GetNameIds<&G::modelAnimGroupSkillIdDict>, &SetNameIds<&G::modelAnimGroupSkillIdDict>>(
          "modelAnimGroupSkillIdDict")
      .Var<&GetIdNames<&G::modelAnimGroupNpcNameDict>, &SetIdNames<&G::modelAnimGroupNpcNameDict>>(
          "modelAnimGroupNpcNameDict")
      .Var<&GetNameIds<&G::modelAnimGroupNpcIdDict>, &SetNameIds<&G::modelAnimGroupNpcIdDict>>(
          "modelAnimGroupNpcIdDict")
      .Var<&GetIdNames<&G::modelAnimGroupGearNameDict>, &SetIdNames<&G::modelAnimGroupGearNameDict>>(
          "modelAnimGroupGearNameDict")
      .Var<&GetNameIds<&G::modelAnimGroupGearIdDict>, &SetNameIds<&G::modelAnimGroupGearIdDict>>(
          "modelAnimGroupGearIdDict")
      .Var<&GetGroupChildren, &SetGroupChildren>("animGroupIdChildDict");
  GroupNameConstants(b, std::make_index_sequence<std::size(G::kGroupRows)>{});
  // Adds the ids to go with the names just registered; both come from kGroupRows, so the two sets
  // cannot drift apart.
  for (const XModelGroupRow& row : G::kGroupRows) b.Const(row.idConst, row.id);
  b.End();
}

void Wrap_XModelMorph(script::Registrar& r) {
  r.BeginClass<XModelMorph, engine::MonoBehaviour>("XModelMorph")
      .Var<&GetMorphFactors, &SetMorphFactors>("dicBodyMorphVal")
      .End();
}

void Wrap_XModelMorphAsset(script::Registrar& r) {
  // Lists only what the asset adds; keys, values and Target are registered on its base,
  // Dictionary, in the next wrapper.
  r.BeginClass<XModelMorphAsset, Dictionary>("XModelMorphAsset")
      .New<Ctor<>>()
      .Var<&XModelMorphAsset::data_name>("data_name")
      .End();
}

void Wrap_ScriptableObjectDictionary_BodyPartType_float(script::Registrar& r) {
  // A template instance has no plain name of its own, so the script name spells out its key and
  // value types.
  r.BeginClass<Dictionary, engine::Object>("ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float")
      .New<Ctor<>>()
      .Var<&GetKeys, &SetKeys>("keys")
      .Var<&GetValues, &SetValues>("values")
      .Var<&GetTarget, &SetTarget>("Target")
      .End();
}

}  // namespace bindings
