/*
 * Supports the part builder: it finds or makes the builder object and its two holders, discards
 * finished work and drops the loaded part files. The holders are looked up by name on each request
 * rather than stored, so one that has been destroyed is simply made again. The scene helpers at
 * the end do the searching and creating.
 */
#include "ui/XUIPartToPrefab.h"

#include "foundation/XUtility.h"

namespace XUIEditor::UIPart {

XUIPartToPrefab* XUIPartToPrefab::Instance() {
  engine::Transform* t = XUIPartUtility::FindCurSceneRootTrans(kObjectName);
  engine::GameObject* go = t ? t->gameObject() : engine::GameObject::Create(kObjectName);
  if (auto* builder = go->GetComponent<XUIPartToPrefab>()) return builder;
  return go->AddComponent<XUIPartToPrefab>();
}

engine::Transform* XUIPartToPrefab::Child(const char* name, bool inactive) {
  engine::Transform* own = transform();
  if (!own) return nullptr;
  for (int i = 0; i < own->childCount(); ++i) {
    engine::Transform* c = own->GetChild(i);
    // A child that is already on its way out is passed over, so the caller gets a fresh one
    // instead.
    if (c && !c->IsDestroyed() && !c->gameObject()->IsDestroying() && c->gameObject()->name() == name) return c;
  }
  engine::Transform* made = XUIPartUtility::NewGameTrans(name, own);
  if (made && inactive) made->gameObject()->SetActive(false);
  return made;
}

engine::Transform* XUIPartToPrefab::trashTrans() { return Child("Trash", true); }
engine::Transform* XUIPartToPrefab::workTrans() { return Child("Work", false); }

void XUIPartToPrefab::ClearInstance() {
  engine::Transform* trash = trashTrans();
  engine::Transform* work = workTrans();
  if (!trash || !work) return;
  // Reparenting and destroying may run other code, so the object is fetched again through the
  // reference before each use.
  engine::Ref<engine::GameObject> workObj(work->gameObject());
  work->SetParent(trash, false);
  if (engine::GameObject* w = workObj.Get()) engine::Destroy(w);
  // Until the destroy takes effect at the frame's end.
  if (engine::GameObject* w = workObj.Get()) w->SetActive(true);
}

void XUIPartToPrefab::ClearPartFiles() {
  for (XUIPartFilePtr* settings : {&uiSettingsFile_old, &uiSettingsFile_new}) {
    // The files are shared pointers: clearing before the release empties them for other holders as
    // well.
    if (*settings) (*settings)->ClearUIPartFile(false);
    settings->reset();
  }
  for (auto* files : {&uiPartFiles_old, &uiPartFiles_new}) {
    // After this call both lists exist and are empty, even if they were never set.
    if (!*files) files->emplace();
    for (const XUIPartFilePtr& f : (*files)->values())
      if (f) f->ClearUIPartFile(false);
    (*files)->Clear();
  }
}

std::string XUIPartObjMeta::partKey() const {
  if (!partObj) return {};
  return partObj->GetPartKey().value_or(std::string());
}

engine::GameObject* XUIPartUtility::NewGameObj(const std::string& name, engine::Transform* parent) {
  engine::GameObject* go = engine::GameObject::Create(name);
  engine::Transform* t = go->transform();
  // Parenting comes before the local values are set, so they are relative to the new parent.
  // Without a live parent the object is left unparented.
  if (engine::IsAlive(parent)) t->SetParent(parent, false);
  t->set_localPosition(engine::Vector3::zero());
  t->set_localScale(engine::Vector3::one());
  t->set_localRotation(engine::Quaternion::identity());
  return go;
}

engine::Transform* XUIPartUtility::NewGameTrans(const std::string& name, engine::Transform* parent) {
  return NewGameObj(name, parent)->transform();
}

void XUIPartUtility::DestroyAllChildOnTrash(engine::Transform* trashTrans, engine::Transform* rootTrans,
                                            bool bWithRoot) {
  XUtility::DestroyAllChildOnTrash(trashTrans, rootTrans, bWithRoot);
}

// Only root objects are compared; their children are not searched.
engine::Transform* XUIPartUtility::FindCurSceneRootTrans(const std::string& n) {
  if (n.empty()) return nullptr;
  for (engine::GameObject* go : GetCurActiveScene().GetRootGameObjects())
    if (engine::IsAlive(go) && go->name() == n) return go->transform();
  return nullptr;
}

}  // namespace XUIEditor::UIPart
