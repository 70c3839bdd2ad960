#pragma once
// The builder side of the UI part model in the player: the builder component with its work and
// trash objects and the part files before and after an edit, the component that links a scene
// object to its part node, and small scene utilities. Building window assets from the model is
// the authoring tool's: here it answers true and does nothing.

#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "ui/XUIPartObj.h"

namespace XUIEditor::UIPart {

using XUIPartFilePtr = std::shared_ptr<XUIPartFile>;

class XUIPartToPrefab : public engine::MonoBehaviour {
 public:
  static constexpr const char* kObjectName = "XUIPartToMotorPrefab";

  // The component on the active scene's root object "XUIPartToMotorPrefab", made (object and
  // component) when missing.
  static XUIPartToPrefab* Instance();
  // Its children "Trash" (kept inactive) and "Work", found by name or made.
  engine::Transform* trashTrans();
  engine::Transform* workTrans();
  // "Work" goes under "Trash" and is destroyed (at the end of the frame), then it is switched on
  // again; the next request after it is gone makes a fresh one.
  void ClearInstance();
  // Both settings files cleared (paths kept) and dropped, every part file of both lists cleared
  // (paths kept) and the lists emptied, made when missing.
  void ClearPartFiles();
  bool BuildPrefabsFromUIParts() { return true; }

  XUIPartFilePtr uiSettingsFile_old, uiSettingsFile_new;
  std::optional<XUIPartKeyValList<std::string, XUIPartFilePtr>> uiPartFiles_old, uiPartFiles_new;

 private:
  engine::Transform* Child(const char* name, bool inactive);
};

// Links a scene object to the part node it was built from.
class XUIPartObjMeta : public engine::MonoBehaviour {
 public:
  // The "_k" attribute of the node ("" without one).
  std::string partKey() const;

  XUIPartFilePtr parentFile;
  XUIPartFilePtr partFile;
  XUIPartObjPtr partObj;
};

class XUIPartUtility {
 public:
  // A named object under an optional parent with zero position, unit scale and no rotation.
  static engine::GameObject* NewGameObj(const std::string& name, engine::Transform* parent);
  static engine::Transform* NewGameTrans(const std::string& name, engine::Transform* parent);
  static void DestroyAllChildOnTrash(engine::Transform* trashTrans, engine::Transform* rootTrans, bool bWithRoot);
  // The first root object of the active scene with that name; null for an empty name.
  static engine::Transform* FindCurSceneRootTrans(const std::string& n);
  static engine::Scene GetCurActiveScene() { return engine::SceneManager::GetActiveScene(); }
};

}  // namespace XUIEditor::UIPart
