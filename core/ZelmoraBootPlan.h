#pragma once
// The boot plan: what the launcher registers and calls that lives above the core layer. The
// composition root builds it (every manager of every layer, in the launcher's fixed order, and
// the calls of the initialisation chain) and hands it to ZelmoraLauncher::SetBootPlan before the
// first frame, so core never includes a higher layer.
//
// A chain step whose call is missing counts as a failed step.

#include <functional>
#include <string>
#include <vector>

#include "core/XEngine.h"
#include "core/XUManager.h"

struct ZelmoraBootPlan {
  struct Registration {
    std::string name;
    // Registers the manager under the name (XEngine::AddManager<T>); the registry's answer.
    std::function<bool(const std::string& name)> add;
  };
  template <class T>
  static Registration Register(std::string name) {
    return {std::move(name), [](const std::string& n) { return XEngine::Instance().AddManager<T>(n); }};
  }

  // Managers registered by start-up after the debug manager, in this order.
  std::vector<Registration> managers;

  // The SDK manager: a component of the root object outside the registry.
  struct Sdk {
    std::function<void(engine::GameObject& root)> add;
    std::function<bool()> exists;
    std::function<void()> destroy;
    std::function<void()> onApplicationQuit;
  } sdk;

  // The calls of the initialisation chain, in the chain's order.
  struct Chain {
    std::function<bool()> sdkInitStart;
    std::function<bool()> audioInitStart;
    std::function<bool()> webInitStart;
    std::function<bool()> threadInitStart;
    std::function<bool()> networkInitStart;
    std::function<void(XUManager::ManagerInitDone done)> updateInitLoad;
    std::function<bool()> updateInitStart;
    std::function<std::string()> updateLastError;
    std::function<bool()> resourceInitStart;
    std::function<void(XUManager::ManagerInitDone done)> resourceInitLoad;
    std::function<bool()> luaInitStart;
  } chain;

  // Services of higher layers that the launcher's root look-up and final step use.
  // The XUICanvasRoot component on "XUIRoot/UICanvas", or null.
  std::function<engine::Component*(engine::GameObject& canvas)> findUICanvasRoot;
  // XTexxMetaUtility.DestroyTexxMeta()
  std::function<void()> destroyTexxMeta;
};
