// Shared ground of the rendering layer's tests: a world with the layer's registrations and a
// resource manager reading bundles from a folder of the test's own (the Res resource mode; the
// mode and folder are put back afterwards), the log captured, and a shader bundle written to
// order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/XEngineVarient.h"
#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "foundation/XEngineConst.h"
#include "render/XMaterialUtility.h"
#include "render/XPostRTPool.h"
#include "render/XPostUtility.h"
#include "render/XRenderTypes.h"
#include "pak/tests/PakTestUtil.h"
#include "res/XResBundleTypes.h"
#include "res/XResourceManager.h"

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
  RenderFixture() : mMode(XEngineVarient::GetResMode()), mPakPath(XEngineVarient::AppPakPath()) {
    XResBundleTypes::Register();
    XRenderTypes::Register();
    XEngineVarient::SetResMode(XResMode::Res);
    XEngineVarient::SetAppPakPath(mBundles);
    StartManager();
  }
  ~RenderFixture() override {
    XPostRTPool::Instance().Clear();
    XPostUtility::ClearPostMaterials();
    XMaterialUtility::ClearMaterialsUtil();
    engine::Shader::ResetEngineSet();
    if (mRoot) engine::DestroyImmediate(mRoot);
    XEngineVarient::SetResMode(mMode);
    XEngineVarient::SetAppPakPath(mPakPath);
  }

  // Puts the bundle in the folder as the shader bundle, or takes it away (empty bytes), and
  // starts the resource manager afresh, so that nothing loaded before answers.
  void InstallShaderBundle(const std::vector<std::uint8_t>& bytes) {
    const std::string file = mBundles + XEngineConst::BundleName_Shaders + XEngineConst::XBundleExt;
    std::filesystem::create_directories(mBundles);
    std::filesystem::remove(file);
    if (!bytes.empty()) {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    StartManager();
  }
  // The shader lookup's own lines (the loader's lines about a missing bundle aside).
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const std::string& e : log.Texts(engine::LogType::Error))
      if (e.starts_with("shader ")) out.push_back(e);
    return out;
  }

  paktest::TempFolder dir;
  engine::World world;
  engine::LogCapture log;

 private:
  void StartManager() {
    if (mRoot) engine::DestroyImmediate(mRoot);
    mRoot = engine::GameObject::Create("Zelmora");
    mRoot->AddComponent<XResourceManager>();
  }

  XResMode mMode;
  XPathText mPakPath;
  std::string mBundles = dir / "bundles/";
  engine::GameObject* mRoot = nullptr;
};

}  // namespace rendertest
