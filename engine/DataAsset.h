#pragma once
// Data assets: engine objects that hold only data, of types that higher layers register by name
// so that bundles can carry them (a bundle's data asset names its registered type and stores its
// fields). Registration happens at start-up on the main thread; registering a name again
// replaces its entry.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class SerializedFields;

class DataAsset : public Object {
 public:
  DataAsset() = default;
  explicit DataAsset(std::string name) : Object(std::move(name)) {}
};

class DataAssetTypes {
 public:
  struct Entry {
    std::string name;
    std::function<std::shared_ptr<DataAsset>()> create;
    std::function<void(DataAsset&, const SerializedFields&)> apply;
  };

  static void Register(std::string name, std::function<std::shared_ptr<DataAsset>()> create,
                       std::function<void(DataAsset&, const SerializedFields&)> apply);
  template <class T>
  static void Register(std::string name, std::function<void(T&, const SerializedFields&)> apply) {
    Register(
        std::move(name), [] { return std::static_pointer_cast<DataAsset>(std::make_shared<T>()); },
        [apply = std::move(apply)](DataAsset& a, const SerializedFields& f) {
          if (apply) apply(static_cast<T&>(a), f);
        });
  }
  static const Entry* Find(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine
