#pragma once
// The fields of a component, data asset or record as a bundle stores them, read by the types
// that registered to be made from bundles (ComponentTypes, DataAssetTypes):
//
//   [](XSimplePool& pool, const engine::SerializedFields& f) {
//     pool.poolMaxSize = f["poolMaxSize"].AsInt(0);
//     pool.itemTemplate = f["itemTemplate"].AsObject<engine::GameObject>();
//   }
//
// A missing field gives the default. A field of another type gives the default with a warning
// naming the field; numbers convert among themselves. Links to objects of the same tree and to
// assets (of the bundle or of a loaded dependency) resolve when read; an unresolved link is null
// with a warning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AssetType.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"
#include "engine/bundle/JetData.h"

namespace engine {

class Object;
class SerializedFields;

// What links resolve through: the bundle being read and, inside an object tree, the tree.
class FieldResolver {
 public:
  virtual ~FieldResolver() = default;
  // Null (after a warning naming `where`) when the asset cannot be had.
  virtual std::shared_ptr<Object> ResolveAsset(const jet::AssetLink& link, const AssetType& type,
                                               const std::string& where) = 0;
  // The object or component of the tree; null outside a tree.
  virtual std::shared_ptr<Object> ResolveObject(const jet::ObjectLink& link, const std::string& where) = 0;
};

class SerializedValue {
 public:
  SerializedValue() = default;
  // `base` names the owner ("LoginWnd.XSimplePool"), `name` the field; the text of where a
  // value sits is only made when a warning needs it.
  SerializedValue(const jet::Value* value, FieldResolver* resolver, std::shared_ptr<const std::string> base,
                  std::string_view name, int index = -1)
      : mValue(value), mResolver(resolver), mBase(std::move(base)), mName(name), mIndex(index) {}

  // Absent, or stored as none.
  bool IsNull() const { return !mValue || mValue->type == jet::ValueType::None; }
  jet::ValueType type() const { return mValue ? mValue->type : jet::ValueType::None; }

  bool AsBool(bool def = false) const;
  std::int32_t AsInt(std::int32_t def = 0) const;
  std::int64_t AsLong(std::int64_t def = 0) const;
  float AsFloat(float def = 0) const;
  double AsDouble(double def = 0) const;
  // None for a missing or none field.
  std::optional<std::string> AsString() const;
  std::string AsText(std::string def = "") const { return AsString().value_or(std::move(def)); }
  Vector2 AsVector2(Vector2 def = {}) const;
  Vector3 AsVector3(Vector3 def = {}) const;
  Vector4 AsVector4(Vector4 def = {}) const;
  Color AsColor(Color def = {}) const;
  Rect AsRect(Rect def = {}) const;
  // The items of an array (none: empty).
  std::vector<SerializedValue> AsArray() const;
  SerializedFields AsRecord() const;

  template <class T>
  std::shared_ptr<T> AsAsset() const {
    return std::dynamic_pointer_cast<T>(AssetOf(AssetTypeOf<T>()));
  }
  // An object or component of the same tree; a link to an object read as a component class
  // gives that object's component of the class, a link to a component read as a scene object
  // gives the component's object.
  template <class T>
  std::shared_ptr<T> AsObject() const;

  // The field's place, for messages: "owner.field" or "owner.field[i]".
  std::string where() const;

 private:
  std::shared_ptr<Object> AssetOf(const AssetType& type) const;
  std::shared_ptr<Object> ObjectOf() const;
  void Mismatch(const char* expected) const;
  bool Number(double& out, const char* expected) const;
  bool Floats(std::array<float, 4>& out, const char* expected) const;

  const jet::Value* mValue = nullptr;
  FieldResolver* mResolver = nullptr;
  std::shared_ptr<const std::string> mBase;
  std::string_view mName;  // into the bundle's bytes
  int mIndex = -1;
};

class SerializedFields {
 public:
  SerializedFields() = default;
  SerializedFields(const jet::Block* block, FieldResolver* resolver, std::string where)
      : mBlock(block), mResolver(resolver), mWhere(std::make_shared<const std::string>(std::move(where))) {}

  SerializedValue operator[](std::string_view name) const;
  bool Has(std::string_view name) const { return mBlock && jet::FindProperty(*mBlock, name); }
  std::vector<std::string_view> Names() const;
  FieldResolver* resolver() const { return mResolver; }

 private:
  const jet::Block* mBlock = nullptr;
  FieldResolver* mResolver = nullptr;
  std::shared_ptr<const std::string> mWhere;
};

template <class T>
std::shared_ptr<T> SerializedValue::AsObject() const {
  std::shared_ptr<Object> o = ObjectOf();
  if (!o) return nullptr;
  if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
  if constexpr (std::is_base_of_v<Component, T>) {
    if (auto* go = dynamic_cast<GameObject*>(o.get()))
      if (T* c = go->GetComponent<T>()) return std::static_pointer_cast<T>(c->shared_from_this());
  } else if constexpr (std::is_base_of_v<T, GameObject>) {
    if (auto* c = dynamic_cast<Component*>(o.get()))
      if (GameObject* go = c->gameObject()) return std::static_pointer_cast<T>(go->shared_from_this());
  }
  Mismatch(typeid(T).name());
  return nullptr;
}

}  // namespace engine
