/*
 * Wires the client together, starts it and takes it down. Install fills the hooks and type
 * registries and hands the launcher a plan made of callbacks, BuildBootScene creates the object
 * tree with the launcher on its root, and ShutDown steps the World until the managers are gone.
 * The three belong in that order: the launcher works from the plan, and ShutDown removes the
 * launcher and the root that BuildBootScene made. Most of the state they touch is static or
 * reached through Instance(), so little is passed between them.
 */
#include "app/ZelmoraBoot.h"

#include "ai/XAIComponentTypes.h"
#include "ai/XAIMoveThread.h"
#include "ai/XPathGridThread.h"
#include "bindings/DelegateFactory.h"
#include "bindings/LuaBinder.h"
#include "core/script/XLuaLoader.h"

#include "core/XAudioManager.h"
#include "core/XDebugManager.h"
#include "core/XEngine.h"
#include "core/XEngineVarient.h"
#include "core/XLuaManager.h"
#include "core/XManagerName.h"
#include "core/XPlatformHooks.h"
#include "core/ZelmoraBootPlan.h"
#include "core/ZelmoraLauncher.h"
#include "core/thread/XThreadManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/SortingLayer.h"
#include "engine/World.h"
#include "foundation/XEngineConst.h"
#include "map/XMapBundleTypes.h"
#include "net/XBugly.h"
#include "net/XNetworkManager.h"
#include "net/XSDKManager.h"
#include "net/XWebManager.h"
#include "net/XWxMini.h"
#include "net/ZelmoraWrap.h"
#include "pak/XUpdateManager.h"
#include "render/XRenderTypes.h"
#include "res/XResBundleTypes.h"
#include "res/XResourceInterface.h"
#include "res/XResourceManager.h"
#include "res/XResourceUtility.h"
#include "res/XSceneManager.h"
#include "res/XTexxMetaUtility.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerInputModule.h"
#include "ui/XScreenWinRatio.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUIManager.h"
#include "ui/XUIMeta.h"
#include "ui/XUIRootBuilder.h"
#include "ui/XUITypes.h"
#include "ui/touch/TouchKit.h"
#include "ui/touch/XTouchKit.h"

namespace ZelmoraBoot {
namespace {

// A static step of a manager that may be missing: a missing manager fails its step.
template <class T>
bool InitStartOf() {
  T* m = T::Instance();
  return m && m->InitStart();
}
// A missing manager answers through the callback with -1 instead of staying silent, so whoever
// waits for the load still hears of it. An empty callback is allowed on that path.
template <class T>
void InitLoadOf(const XUManager::ManagerInitDone& done) {
  if (T* m = T::Instance()) {
    m->InitLoad(done);
  } else if (done) {
    done(-1);
  }
}

// Builds callbacks and runs none of the steps. Each one looks up its manager's Instance() when it
// is called, so the plan can be made before the managers exist, and a manager removed later is
// noticed.
ZelmoraBootPlan MakePlan() {
  ZelmoraBootPlan plan;
  using P = ZelmoraBootPlan;
  plan.managers = {
      P::Register<XAudioManager>(XManagerName::Audio),   P::Register<XWebManager>(XManagerName::Web),
      P::Register<XUIManager>(XManagerName::UI),         P::Register<XSceneManager>(XManagerName::Scene),
      P::Register<XThreadManager>(XManagerName::Thread), P::Register<XNetworkManager>(XManagerName::Network),
      P::Register<XUpdateManager>(XManagerName::Update), P::Register<XResourceManager>(XManagerName::Resource),
      P::Register<XLuaManager>(XManagerName::Lua),
  };

  // The SDK manager stands outside the managers list: the plan adds it to the root as a component
  // and gives it its own calls for existence, removal and quit. Removal and quit do nothing when
  // it is absent.
  plan.sdk.add = [](engine::GameObject& root) { root.AddComponent<XSDKManager>(); };
  plan.sdk.exists = [] { return XSDKManager::Instance() != nullptr; };
  plan.sdk.destroy = [] {
    if (XSDKManager* sdk = XSDKManager::Instance()) engine::Destroy(sdk);
  };
  plan.sdk.onApplicationQuit = [] {
    if (XSDKManager* sdk = XSDKManager::Instance()) sdk->OnApplicationQuit();
  };

  auto& c = plan.chain;
  // The && stops at a missing instance and yields false, the same result InitStartOf gives for the
  // other managers.
  c.sdkInitStart = [] { return XSDKManager::Instance() && XSDKManager::Instance()->InitStart(); };
  c.audioInitStart = &InitStartOf<XAudioManager>;
  c.webInitStart = &InitStartOf<XWebManager>;
  c.threadInitStart = &InitStartOf<XThreadManager>;
  c.networkInitStart = &InitStartOf<XNetworkManager>;
  // The update and resource managers have two steps each: a load that reports through a callback
  // and a start that returns its result at once.
  c.updateInitLoad = &InitLoadOf<XUpdateManager>;
  c.updateInitStart = &InitStartOf<XUpdateManager>;
  c.updateLastError = [] {
    XUpdateManager* m = XUpdateManager::Instance();
    return m ? m->GetManagerLastError() : std::string();
  };
  c.resourceInitStart = &InitStartOf<XResourceManager>;
  c.resourceInitLoad = &InitLoadOf<XResourceManager>;
  c.luaInitStart = &InitStartOf<XLuaManager>;

  // The return type is spelled out so that the lambda yields the base component pointer, not a
  // pointer to the concrete class.
  plan.findUICanvasRoot = [](engine::GameObject& canvas) -> engine::Component* {
    return canvas.GetComponent<XUICanvasRoot>();
  };
  plan.destroyTexxMeta = [] { XTexxMetaUtility::DestroyTexxMeta(); };
  return plan;
}

// Every chunk is a text asset of a Lua bundle, found synchronously under the tag "lua".
std::shared_ptr<engine::TextAsset> FindLuaChunk(const std::string& bundleName, const std::string& fileName,
                                                const std::string& assetName, const std::string& tag) {
  return XResourceInterface::FindTextAsset(bundleName, fileName, assetName, tag);
}

// Each kind of history goes to its own store. There is no default case, so a compiler with switch
// warnings on can point out a kind added later without a branch here.
void SaveUpdateHistory(XUpdateHistory kind, const std::optional<std::string>& name, bool reset) {
  const std::string bundle = name.value_or("");
  switch (kind) {
    case XUpdateHistory::BootUpdate: return XResourceUtility::SaveBootUpdateHistory(bundle, reset);
    case XUpdateHistory::SilentUpdate: return XResourceUtility::SaveSilentUpdateList(bundle, reset);
    case XUpdateHistory::BundleRequest: return XResourceUtility::SaveBundleRequestList(bundle, reset);
  }
}

// The engine's sorting layers are the project's bands, in their order.
std::vector<std::string> SortingLayerNames() {
  std::vector<std::string> names;
  for (const XKVPair& band : XEngineVarient::XSortingLayerList()) names.push_back(band.name);
  return names;
}

// Parents the new object at once and returns it, so that the caller can add components in the same
// expression.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
  auto* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

}  // namespace

// Has to run before BuildBootScene, as it does in main, so that hooks, registered types, layer
// names and boot plan are in place when the scene's components start.
void Install() {
  auto& hooks = XPlatformHooks::Get();
  hooks.messageBox = &ZelmoraWrap::MessageBox;
  hooks.exitApplication = &ZelmoraWrap::ExitApplication;
  hooks.onBackPressed = &XWrapAndroid::OnBackPressed;
  hooks.getCurrentApiVersion = &ZelmoraWrap::GetCurrentApiVersion;
  hooks.getAppExternalDocumentDir = &ZelmoraWrap::GetAppExternalDocumentDir;
  XWxMini::InstallCoreHooks();
  // Before the first scene: the engine's own usage reporting goes off.
  XMotorAnalytics::OnBeforeSceneLoad();
  XLuaLoader::SetTextAssetFinder(&FindLuaChunk);
  XResBundleTypes::Register();
  XUITypes::Register();
  XUpdateManager::SetHistoryHook(&SaveUpdateHistory);
  XRenderTypes::Register();
  // A layer's place in this list is its place in the drawing order, so the bands must be passed on
  // unsorted.
  engine::SortingLayer::SetLayers(SortingLayerNames());
  // The project keeps its last layer for off-screen work objects (the instancing probe's).
  engine::LayerMask::SetLayerName(31, XEngineConst::Layer_TMP);
  // The hook captures nothing and works on the state it is given: the bindings go in first, then
  // the delegate factory is initialised.
  XLuaManager::SetBindHook([](script::State& state) {
    LuaBinder::Bind(state);
    DelegateFactory::Init();
  });
  XDebugManager::SetCommandHooks({.addBootUpdateForceBundleName = &XUpdateManager::AddBootUpdateForceBundleName,
                                  .setWindowsTitle = &XScreenWinAspectInterface::SetWindowsTitle});
  XPathGridThreadMgr::InstallThreadStops();
  XAIMoveThreadMgr::InstallThreadStops();
  XMapBundleTypes::Register();
  XAIComponentTypes::Register();
  // Hands over the plan as the last step, once the hooks and registrations above are done.
  ZelmoraLauncher::SetBootPlan(MakePlan());
}

engine::GameObject* BuildBootScene() {
  auto* root = engine::GameObject::Create(XEngineConst::AppName);
  auto* eventSystem = Child(root, XEngineConst::Zelmora_EventSystem);
  eventSystem->AddComponent<engine::EventSystem>();
  eventSystem->AddComponent<engine::PointerInputModule>();
  Child(root, XEngineConst::Zelmora_XProcess);
  Child(root, XEngineConst::Zelmora_XSDK);
  Child(root, XEngineConst::Zelmora_XMotor);
  Child(root, "XAudio")->AddComponent<engine::AudioListener>();  // the audio manager's voice root
  auto* uiRoot = Child(root, XEngineConst::Zelmora_XUIRoot);
  // Made before the touch kit and the canvas because both are given this camera.
  auto* uiCamera = Child(uiRoot, "UICamera")->AddComponent<engine::Camera>();
  uiCamera->set_orthographic(true);
  // The gesture core is never created on demand: the scene holds it, with the scripts' gesture
  // interface beside it.
  uiRoot->AddComponent<TouchKit>()->cameraUI = engine::Ref<engine::Camera>(uiCamera);
  uiRoot->AddComponent<XTouchKit>();
  uiRoot->AddComponent<XUIMeta>();  // the UI's named materials
  // The band layers start in the first frame, before the launcher: before any script looks one up.
  XUIRootBuilder::Build(Child(uiRoot, XEngineConst::UICanvas), uiCamera);
  // Added last, when the tree below the root is complete.
  root->AddComponent<ZelmoraLauncher>();
  return root;
}

// Returns at most 301: the loop stops at 300 frames, counting the one that delivers the quit, and
// the closing step adds one. Each step passes a fixed 1/30 s, so 300 frames stand for ten seconds
// of game time.
int ShutDown(engine::World& world) {
  constexpr double kFrame = 1.0 / 30.0;
  constexpr int kMaxFrames = 300;
  int frames = 0;
  // A quit the game has already asked for is left alone, so its exit code is not replaced by 0.
  if (!engine::Application::isQuitRequested()) {
    engine::Application::Quit(0);
    world.Step(kFrame);  // delivers the quit
    ++frames;
  }
  // Read before the launcher is destroyed, so that the loop can tell a final step run from here on
  // from an earlier one.
  const int before = ZelmoraLauncher::FinalStepCount();
  if (ZelmoraLauncher* launcher = ZelmoraLauncher::Instance()) engine::Destroy(launcher);
  // After a restart the registry's count never returns to 0, so the final step does not run
  // again; the managers' removal is then the end.
  while (frames < kMaxFrames && ZelmoraLauncher::FinalStepCount() == before &&
         (XEngine::Instance().GetManagerCount() > 0 || XEngine::Instance().GetManagerAliveCnt() % 1000 != 0)) {
    // The managers go over several frames, so the World has to keep stepping. The loop ends early
    // when the final step count changes, or when no manager is registered and the alive count is a
    // multiple of 1000.
    world.Step(kFrame);
    ++frames;
  }
  // The root goes only after the loop, so the objects below it are there while the managers shut
  // down. One more step follows the removal, and the + 1 in the result counts it.
  if (engine::GameObject* root = XEngine::ZelmoraObject()) engine::Destroy(root);
  world.Step(kFrame);
  return frames + 1;
}

}  // namespace ZelmoraBoot
