#pragma once
// XSceneText: the world-space text with the system's text style (spacing and bold from
// XEngineConst), a measuring call, and control over its sub-meshes: they sort just above the
// main renderer and, when asked, follow its visibility.

#include <vector>

#include "engine/Renderer.h"
#include "engine/SdfWorldText.h"

class XSceneText : public engine::SdfWorldText {
 public:
  float uiTextWidth = 0;
  float uiTextHeight = 0;

  // Sets the text; with bForceRebuild lays it out now and answers the preferred width
  // (bHorizontal) or height, else 0.
  float SetUIText(const std::string& strText, bool bForceRebuild, bool bHorizontal);
  void ForceRebuildLayout();
  void EnableTextMeshRender(bool b);
  void SetBecameInvisible(bool b) { isBecameInvisible = b; }
  void UpdateSupMeshLayer();
  void SetActiveSubMeshes(bool state) override { SdfWorldText::SetActiveSubMeshes(state); }

 protected:
  void Awake() override;
  void OnEnable() override { SdfWorldText::OnEnable(); }
  void Start() override { SdfWorldText::Start(); }
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

 private:
  engine::MeshRenderer* TextMeshRender();
  void SwitchSubRenderers(bool on);

  bool isBecameInvisible = false;
  bool mChildMeshKnown = false;
  std::vector<engine::Ref<engine::SdfSubMesh>> childMesh;
  engine::Ref<engine::MeshRenderer> _textMeshRender;
};
