/*
 * Stores named materials in two parallel lists and finds them by a linear search, on a given table
 * or on the one carried by the launcher's UI root.
 */
#include "ui/XUIMeta.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"

void XUIMeta::Clear() {
  matNameList.clear();
  matList.clear();
}

// A repeated name is not refused, but the search stops at the first, so the later material stays
// hidden.
void XUIMeta::AddMaterial(const std::string& name, std::shared_ptr<engine::Material> material) {
  matNameList.push_back(name);
  matList.push_back(std::move(material));
}

std::shared_ptr<engine::Material> XUIMeta::FindMaterial(const std::string& name) const {
  for (size_t i = 0; i < matNameList.size(); ++i) {
    // The scene data may leave the lists of different lengths: a name past the materials has none.
    if (matNameList[i] == name) return i < matList.size() ? matList[i] : nullptr;
  }
  return nullptr;
}

std::shared_ptr<engine::Material> XUIMeta::DoFindMaterial(const std::string& name) {
  engine::GameObject* root = ZelmoraLauncher::Zelmora_XUIRoot.Get();
  if (!root || root->IsDestroyed()) return nullptr;
  XUIMeta* meta = root->GetComponent<XUIMeta>();
  return meta ? meta->FindMaterial(name) : nullptr;
}
