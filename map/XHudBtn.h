#pragma once
// HUD buttons around a selected map object. XHudBtnRoot owns a fixed set of button objects (its
// children); asked for n buttons it switches on n of them symmetrically around the middle one
// (with an even n the middle stays free) and names them "XHudBtn-1", "XHudBtn-2", ... in order.
// XHudBtn is one button: a key, an id, a tag and the scene text of its child "text". Main thread
// only; switching buttons off and on calls out to their behaviours, which may destroy any of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"

class XSceneText;

enum class XHudBtnMode : int32_t { None = 0 };

class XHudBtn : public engine::MonoBehaviour {
 public:
  int32_t btnKey = 0;
  int32_t btnId = 0;
  std::string btnTag;

  void SetHudBtn(int32_t id, const std::string& text);
  // The scene text of the child "text", looked up on first use; null when there is none.
  XSceneText* btnText();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<XSceneText> mText;
  bool mTextLooked = false;
};

class XHudBtnRoot : public engine::MonoBehaviour {
 public:
  static inline const std::string HudBtnName = "XHudBtn";

  XHudBtnMode btnMode = XHudBtnMode::None;
  int32_t btnRootKey = 0;
  std::string btnRootTag;
  int32_t btnWorkSize = 0;
  std::vector<engine::Ref<XHudBtn>> btnWorkList;
  std::vector<engine::Ref<XHudBtn>> hudBtnList;

  // The buttons of the direct children, in child order (children without one are skipped).
  void RebuildHudBtnList();
  // Hides every button, then shows btnWorkSize of them (1 to 5; any other size shows none).
  std::vector<XHudBtn*> ApplyHudBtnWorks();

 protected:
  void Awake() override { RebuildHudBtnList(); }
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
