#pragma once
// Which asset kinds of a bundle can give an object of a requested class: a request for a class
// takes the kinds whose objects are of that class or of a class related to it, and then checks
// the made object itself, so a texture asked for as a sprite atlas gives null, never a
// reinterpretation.

#include <type_traits>
#include <typeinfo>

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/BundleManifest.h"
#include "engine/DataAsset.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlas.h"
#include "engine/TextAsset.h"
#include "engine/Texture2D.h"
#include "engine/VideoClip.h"
#include "engine/bundle/JetData.h"

namespace engine {

struct AssetType {
  bool (*kindMayBe)(jet::AssetKind kind);
  bool (*is)(const Object& object);
  const char* name;
};

namespace detail {
template <class T, class C>
inline constexpr bool kRelated = std::is_base_of_v<T, C> || std::is_base_of_v<C, T>;

template <class T>
bool KindMayBe(jet::AssetKind kind) {
  using K = jet::AssetKind;
  switch (kind) {
    case K::Text:
      return kRelated<T, TextAsset>;
    case K::Texture:
      return kRelated<T, Texture2D>;
    case K::SpriteAtlas:
      return kRelated<T, SpriteAtlas>;
    case K::Material:
      return kRelated<T, Material>;
    case K::Template:
      return kRelated<T, GameObject>;
    case K::Data:
      return kRelated<T, DataAsset>;
    case K::Manifest:
      return kRelated<T, BundleManifest>;
    case K::AudioClip:
      return kRelated<T, AudioClip>;
    case K::VideoClip:
      return kRelated<T, VideoClip>;
    case K::AnimatorController:
      return kRelated<T, RuntimeAnimatorController>;
    case K::Shader:
      return kRelated<T, Shader>;
    case K::ShaderVariants:
      return kRelated<T, ShaderVariantCollection>;
    case K::Scene:
      return false;  // scenes are loaded as scenes, not as assets
  }
  return false;
}

template <class T>
bool IsOf(const Object& object) {
  if constexpr (std::is_same_v<T, Object>) {
    (void)object;
    return true;
  } else {
    return dynamic_cast<const T*>(&object) != nullptr;
  }
}
}  // namespace detail

template <class T>
const AssetType& AssetTypeOf() {
  static_assert(std::is_base_of_v<Object, T>, "assets are engine objects");
  static const AssetType type{&detail::KindMayBe<T>, &detail::IsOf<T>, typeid(T).name()};
  return type;
}

}  // namespace engine
