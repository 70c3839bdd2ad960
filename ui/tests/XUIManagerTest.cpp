// The default UI material's shader, as the scripts set it.
#include <gtest/gtest.h>

#include "core/XEngineVarient.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "ui/XUIManager.h"

namespace {

// Asks the default canvas material for no shader, an unknown one and a known one in turn; only the
// unknown name leaves the current shader in place.
TEST(XUIManager, TheDefaultMaterialTakesTheFoundShaderAndKeepsItsOwnOtherwise) {
  engine::World world;
  const XResMode mode = XEngineVarient::GetResMode();
  XEngineVarient::SetResMode(XResMode::Editor);
  engine::Material* mat = engine::Canvas::GetDefaultCanvasMaterial().get();
  EXPECT_EQ(mat->shaderName(), "UI/Default");
  engine::Shader::AddToEngineSet(engine::Shader::Create("QV/UI/Default"));
  XUIManager::SetUIDefaultMaterial(std::nullopt);
  EXPECT_EQ(mat->shader(), engine::Shader::Find("QV/UI/Default"));
  XUIManager::SetUIDefaultMaterial("QV/UI/Missing");
  EXPECT_EQ(mat->shaderName(), "QV/UI/Default");
  XUIManager::SetUIDefaultMaterial("UI/Default");
  EXPECT_EQ(mat->shaderName(), "UI/Default");
  engine::Shader::ResetEngineSet();
  // The mode is static, so it would outlive this test; a failed EXPECT does not end the test, so
  // this still runs.
  XEngineVarient::SetResMode(mode);
}

}  // namespace
