#pragma once
// The text renderer's world-space text: a text laid out at once by ForceMeshUpdate (the layout
// of SdfTextLayout) and drawn by the mesh renderer of its object; each extra font the text needs
// gets a sub-mesh child with a renderer of its own. Only records and quads are kept.

#include <memory>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/SdfTextLayout.h"

namespace engine {

// One extra font's part of a text: on a child object of the text, with its own renderer.
class SdfSubMesh : public MonoBehaviour {
 public:
  std::shared_ptr<SdfFontAsset> fontAsset;
  int quadCount = 0;
  MeshRenderer* renderer() const;
};

class SdfWorldText : public MonoBehaviour {
 public:
  const std::string& text() const { return mText; }
  void set_text(std::string text) {
    mText = std::move(text);
    mDirty = true;
  }
  std::shared_ptr<SdfFontAsset> font;
  SdfTextStyle style;
  float characterSpacing() const { return style.characterSpacing; }
  void set_characterSpacing(float v) { style.characterSpacing = v, mDirty = true; }
  float wordSpacing() const { return style.wordSpacing; }
  void set_wordSpacing(float v) { style.wordSpacing = v, mDirty = true; }
  int fontStyle() const { return style.fontStyle; }
  void set_fontStyle(int v) { style.fontStyle = v, mDirty = true; }
  // The text's box (the rectangle of its transform).
  Vector2 rectSize;
  // The opacity the text is drawn with.
  float alpha() const { return mAlpha; }
  void set_alpha(float a) { mAlpha = a; }

  // Lays the text out now and refreshes the sub-meshes.
  void ForceMeshUpdate();
  const SdfTextInfo& textInfo() const { return mInfo; }
  float preferredWidth() const { return mInfo.preferredSize.x; }
  float preferredHeight() const { return mInfo.preferredSize.y; }
  MeshRenderer* meshRenderer() const;
  const std::vector<Ref<SdfSubMesh>>& subTextObjects() const { return mSubMeshes; }
  // Switches the sub-meshes' renderers.
  virtual void SetActiveSubMeshes(bool state);

 protected:
  void Awake() override;
  void OnEnable() override {}
  void Start() override {}
  void LateUpdate() override;

 private:
  std::string mText;
  float mAlpha = 1;
  bool mDirty = true;
  SdfTextInfo mInfo;
  std::vector<Ref<SdfSubMesh>> mSubMeshes;
};

}  // namespace engine
