#pragma once
// Shaders as records: a name, the properties it declares and its pass count; a variant
// collection names the shaders whose variants it would warm up. Nothing compiles or draws here.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Shader : public Object {
 public:
  explicit Shader(std::string name) : Object(std::move(name)) {}

  std::vector<std::string> propertyNames;
  int passCount = 1;
  bool isSupported = true;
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
