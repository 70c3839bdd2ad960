// Shared ground of the rendering layer's tests: a world with the layer's registrations, the
// resource mode put back afterwards, the log captured, and a shader bundle written to order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/XEngineVarient.h"
#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "foundation/XEngineConst.h"
#include "render/XMaterialUtility.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"
#include "render/XRenderTypes.h"
#include "res/XResBundleTypes.h"

namespace rendertest {

using engine::jet::WriteField;
using engine::jet::WriteValue;

struct BundleShader {
  std::string name;
  std::string file;  // asset path in the bundle
  std::vector<std::string> properties;
  int passes = 1;
};

// The shader bundle: the shaders as records, and a shader list asset from the two lists (a list
// of none is left out).
inline std::vector<std::uint8_t> ShaderBundle(const std::vector<BundleShader>& shaders,
                                              const std::vector<std::string>* names,
                                              const std::vector<std::string>* files) {
  engine::jet::Writer w(XEngineConst::BundleName_Shaders + XEngineConst::XBundleExt);
  for (const BundleShader& s : shaders) {
    std::vector<WriteValue> props;
    for (const std::string& p : s.properties) props.push_back(WriteValue::String(p));
    w.AddRecord(s.file, engine::jet::AssetKind::Shader,
                {{"name", WriteValue::String(s.name)},
                 {"properties", WriteValue::Array(std::move(props))},
                 {"passCount", WriteValue::Int(s.passes)}});
  }
  auto texts = [](const std::vector<std::string>& list) {
    std::vector<WriteValue> v;
    for (const std::string& t : list) v.push_back(WriteValue::String(t));
    return WriteValue::Array(std::move(v));
  };
  engine::jet::WriteBlock fields;
  if (names) fields.push_back({"shaderNameList", texts(*names)});
  if (files) fields.push_back({"shaderFileNameList", texts(*files)});
  w.AddData(XEngineConst::ShaderAssetName, "XShaderAsset", fields);
  return w.Finish();
}

// The bundle of these shaders with a list naming each of them.
inline std::vector<std::uint8_t> ShaderBundle(const std::vector<BundleShader>& shaders) {
  std::vector<std::string> names, files;
  for (const BundleShader& s : shaders) {
    names.push_back(s.name);
    files.push_back(s.file);
  }
  return ShaderBundle(shaders, &names, &files);
}

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() : mMode(XEngineVarient::GetResMode()) {
    XResBundleTypes::Register();
    XRenderTypes::Register();
  }
  ~RenderFixture() override {
    XPostRTPool::Instance().Clear();
    XPostUtility::ClearPostMaterials();
    XMaterialUtility::ClearMaterialsUtil();
    engine::Shader::ResetEngineSet();
    XEngineVarient::SetResMode(mMode);
  }

  // Loads the bundle as the shader bundle (replacing one loaded before).
  void LoadShaderBundle(std::vector<std::uint8_t> bytes) {
    if (mBundle) mBundle->Unload(true);
    mBundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    ASSERT_TRUE(mBundle);
  }
  std::vector<std::string> Errors() const { return log.Texts(engine::LogType::Error); }

  engine::World world;
  engine::LogCapture log;

 private:
  XResMode mMode;
  std::shared_ptr<engine::AssetBundle> mBundle;
};

}  // namespace rendertest
