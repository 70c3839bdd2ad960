#pragma once
// XMeshViewer: draws the tangent frame of every vertex of its object's mesh in the editor's
// scene-view pass (green normal, red tangent, blue binormal).

#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"

class XMeshViewer : public engine::MonoBehaviour {
 public:
  float offset = 0.01f;
  float scale = 0.1f;

  void ShowTangentSpace(const engine::Mesh& mesh);
  void ShowTangentSpace(engine::Vector3 vertex, engine::Vector3 normal, engine::Vector3 tangent, float binormalSign);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnDrawGizmos();
  engine::Ref<engine::MeshFilter> mFilter;
  bool mLookedUp = false;
};
