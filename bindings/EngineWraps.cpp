/*
 * Publishes the engine's basic classes to scripts: value types, objects, components, transforms,
 * textures and a few enums and handles. Most members are bound straight to native methods, with
 * local functions where a script needs lookup by type name, optional arguments or nil in place of
 * a failure. BeginClass names the native base as well, and the component lookup climbs such base
 * links, so a class registered with the wrong parent would also be missed when searched by a
 * base's name.
 */
#include "bindings/EngineWraps.h"

#include "engine/Audio.h"

#include "core/script/ScriptClass.h"
#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/ComponentTypes.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"

namespace bindings {

using script::Overload;
using namespace engine;

namespace {
void Destroy1(Object* o) { engine::Destroy(o); }
void Destroy2(Object* o, float t) { engine::Destroy(o, t); }
void DestroyImmediate(Object* o) { engine::DestroyImmediate(o); }
GameObject* Find(std::string_view name) { return GameObject::Find(name); }

// Scripts build objects the way scene data does: a new root object, and components by their
// registered type name (nil for a name nobody registered, or when the object refuses it).
GameObject* NewObject(std::optional<std::string> name) {
  // A missing name picks the other Create overload, so the engine chooses the name; an empty
  // string still counts as a name and is passed on.
  return name ? GameObject::Create(std::move(*name)) : GameObject::Create();
}
Component* AddComponentNamed(GameObject& go, std::string_view type) {
  // RectTransform is handled before the registry is consulted, so an entry registered under that
  // name would not be used here.
  if (type == "RectTransform") return RectTransform::Require(&go);
  const ComponentTypes::Entry* entry = ComponentTypes::Find(type);
  // An entry may exist without a create function; that case gives nil just as an unknown name
  // does.
  if (!entry || !entry->create) return nullptr;
  std::shared_ptr<Component> c = entry->create();
  // The local shared pointer keeps the component alive while its state is checked, even if
  // attaching it led to its destruction. The result is a bare pointer, so once c goes away it
  // relies on the game object holding its own share.
  return go.AttachComponent(c) && !c->IsDestroyed() ? c.get() : nullptr;
}

// The first component on the object whose script class, or a base of it, has that name (in full,
// "Tovrin.XTouchKit", or short, "XTouchKit"); nil when none.
bool ClassNamed(script::TypeIdT type, std::string_view name) {
  // Climbs from the component's own class to its bases, so asking for a base name also finds
  // derived components. If the starting type is kNoType, the loop does not run and the answer is
  // false.
  for (; type != script::kNoType; type = script::Info(type).base) {
    std::string_view full = script::TypeName(type);
    std::size_t dot = full.rfind('.');
    // For "Tovrin.XTouchKit" the last dot is at index 6, so the short name starts at 7 and reads
    // "XTouchKit". Only the whole name or the part after the last dot matches; a middle form such
    // as "XEffect.XEffectMeta" would not. The comparison is case-sensitive.
    if (full == name || (dot != std::string_view::npos && full.substr(dot + 1) == name)) return true;
  }
  return false;
}
Component* GetComponentNamed(GameObject& go, std::string_view type) {
  // The order of GetComponents decides between several matches, so a search by a base name can
  // return a different component than a search by the exact class.
  for (Component* c : go.GetComponents())
    if (ClassNamed(script::FindEngineType(*c), type)) return c;
  return nullptr;
}
Component* GetSiblingNamed(Component& c, std::string_view type) {
  // A component without a game object yields nil instead of a dereferenced null.
  return c.gameObject() ? GetComponentNamed(*c.gameObject(), type) : nullptr;
}
}  // namespace

// The runtime's value tables: Engine.Vector3.New(x, y, z) and its kin.
void Wrap_ValueKinds(script::Registrar& r) {
  lua_State* L = r.L();
  const std::pair<const char*, script::State::Meta> kinds[] = {
      {"Vector2", script::State::Meta::Vector2}, {"Vector3", script::State::Meta::Vector3},
      {"Vector4", script::State::Meta::Vector4}, {"Quaternion", script::State::Meta::Quaternion},
      {"Color", script::State::Meta::Color},     {"Rect", script::State::Meta::Rect}};
  // Each round pushes the field name and then the kind's existing metatable from the registry, and
  // lua_rawset pops both, leaving the stack as it was. ModuleIndex must still address the module
  // table with those two values on top. Scripts thus get the runtime's own table, not a copy.
  for (const auto& [name, kind] : kinds) {
    lua_pushstring(L, name);
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.GetState().MetaRef(kind));
    lua_rawset(L, r.ModuleIndex());
  }
}

void Wrap_LogType(script::Registrar& r) {
  r.BeginEnum<LogType>("LogType")
      .Value("Error", LogType::Error)
      .Value("Assert", LogType::Assert)
      .Value("Warning", LogType::Warning)
      .Value("Log", LogType::Log)
      .Value("Exception", LogType::Exception)
      .End();
}

void Wrap_AudioConfiguration(script::Registrar& r) {
  r.BeginClass<AudioConfiguration>("AudioConfiguration")
      .New<script::Ctor<>>()
      .Var<&AudioConfiguration::speakerMode>("speakerMode")
      .Var<&AudioConfiguration::dspBufferSize>("dspBufferSize")
      .Var<&AudioConfiguration::sampleRate>("sampleRate")
      .Var<&AudioConfiguration::numRealVoices>("numRealVoices")
      .Var<&AudioConfiguration::numVirtualVoices>("numVirtualVoices")
      .End();
}

// Per-frame tasks: a task not yet started and the handle of a started one.
void Wrap_Tasks(script::Registrar& r) {
  // Neither type gets members here, so scripts can hold these values and pass them on but find
  // nothing to call on them.
  r.BeginClass<script::TaskBox>("IEnumerator").End();
  r.BeginClass<script::CoroutineBox>("Coroutine").End();
}

void Wrap_Object(script::Registrar& r) {
  // Destroy accepts an optional delay: one argument uses the native default, two pass the given
  // time.
  r.BeginClass<Object>("Object")
      .Func<&Object::GetInstanceID>("GetInstanceID")
      .Func<&Destroy1, &Destroy2>("Destroy")
      .Func<&DestroyImmediate>("DestroyImmediate")
      .Prop<&Object::name, &Object::set_name>("name")
      .End();
}

void Wrap_GameObject(script::Registrar& r) {
  // Find and New take no object, so scripts call them on the class. GetComponent and AddComponent
  // take the type as text, which is why they go through the local functions.
  r.BeginClass<GameObject, Object>("GameObject")
      .Func<&GameObject::SetActive>("SetActive")
      .Func<&GameObject::CompareTag>("CompareTag")
      .Func<&Find>("Find")
      .Func<&GetComponentNamed>("GetComponent")
      .Func<&AddComponentNamed>("AddComponent")
      .Func<&NewObject>("New")
      .Prop<&GameObject::transform>("transform")
      .Prop<&GameObject::activeSelf>("activeSelf")
      .Prop<&GameObject::activeInHierarchy>("activeInHierarchy")
      .Prop<&GameObject::layer, &GameObject::set_layer>("layer")
      .Prop<&GameObject::tag, &GameObject::set_tag>("tag")
      .End();
}

void Wrap_Component(script::Registrar& r) {
  // The tag is read-only through a component; it can be set through the GameObject class above,
  // which registers a setter.
  r.BeginClass<Component, Object>("Component")
      .Func<&Component::CompareTag>("CompareTag")
      .Func<&GetSiblingNamed>("GetComponent")
      .Prop<&Component::gameObject>("gameObject")
      .Prop<&Component::transform>("transform")
      .Prop<&Component::tag>("tag")
      .End();
}

void Wrap_Transform(script::Registrar& r) {
  // SetParent is overloaded, so its address is ambiguous until Overload picks the form with the
  // bool. Properties with a single accessor, such as childCount and forward, cannot be assigned by
  // scripts.
  r.BeginClass<Transform, Component>("Transform")
      .Func<Overload<void (Transform::*)(Transform*, bool)>(&Transform::SetParent)>("SetParent")
      .Func<&Transform::GetChild>("GetChild")
      .Func<&Transform::Find>("Find")
      .Func<&Transform::IsChildOf>("IsChildOf")
      .Func<&Transform::TransformPoint>("TransformPoint")
      .Func<&Transform::InverseTransformPoint>("InverseTransformPoint")
      .Func<&Transform::TransformDirection>("TransformDirection")
      .Prop<&Transform::parent, &Transform::set_parent>("parent")
      .Prop<&Transform::childCount>("childCount")
      .Prop<&Transform::position, &Transform::set_position>("position")
      .Prop<&Transform::localPosition, &Transform::set_localPosition>("localPosition")
      .Prop<&Transform::rotation, &Transform::set_rotation>("rotation")
      .Prop<&Transform::localRotation, &Transform::set_localRotation>("localRotation")
      .Prop<&Transform::localScale, &Transform::set_localScale>("localScale")
      .Prop<&Transform::eulerAngles, &Transform::set_eulerAngles>("eulerAngles")
      .Prop<&Transform::localEulerAngles, &Transform::set_localEulerAngles>("localEulerAngles")
      .Prop<&Transform::forward>("forward")
      .Prop<&Transform::right>("right")
      .Prop<&Transform::up>("up")
      .End();
}

void Wrap_Behaviour(script::Registrar& r) {
  r.BeginClass<Behaviour, Component>("Behaviour")
      .Prop<&Behaviour::enabled, &Behaviour::set_enabled>("enabled")
      .Prop<&Behaviour::isActiveAndEnabled>("isActiveAndEnabled")
      .End();
}

void Wrap_MonoBehaviour(script::Registrar& r) {
  r.BeginClass<MonoBehaviour, Behaviour>("MonoBehaviour").End();
}

// Textures reach the scripts as objects to hand on (pickers, images, saves); they read their
// size and pixels but are made by native code only.
void Wrap_Texture(script::Registrar& r) {
  r.BeginClass<Texture, Object>("Texture")
      .Prop<&Texture::width>("width")
      .Prop<&Texture::height>("height")
      .End();
}

void Wrap_Texture2D(script::Registrar& r) {
  r.BeginClass<Texture2D, Texture>("Texture2D")
      .Func<&Texture2D::GetPixel>("GetPixel")
      .Func<&Texture2D::EncodeToPNG>("EncodeToPNG")
      .Prop<&Texture2D::mipmapCount>("mipmapCount")
      .Prop<&Texture2D::isReadable>("isReadable")
      .End();
}

}  // namespace bindings
