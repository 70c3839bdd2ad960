#include "res/XResourceInterface.h"

#include "res/XResourceManager.h"

std::shared_ptr<engine::TextAsset> XResourceInterface::FindTextAsset(
    const std::string& bundleName, const std::string& bundlePath, const std::string& assetPath,
    const std::optional<std::string>& resourceTag) {
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) return nullptr;
  return manager->FindResource<engine::TextAsset>(bundleName, bundlePath, assetPath,
                                                  resourceTag.value_or(""));
}

std::optional<std::string> XResourceInterface::FindBundleWithHashName(const std::string& name) {
  XResourceManager* manager = XResourceManager::Instance();
  if (!manager) return std::nullopt;
  return manager->FindBundleWithHashName(name);
}
