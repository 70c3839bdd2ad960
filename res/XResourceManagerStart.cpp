// The resource manager's start-up: the asynchronous initialisation, the dependency manifest, the
// web build's all-bundles list and preload lists.
#include <algorithm>
#include <exception>
#include <memory>

#include "core/XEngineVarient.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Coroutine.h"
#include "foundation/XEngineConst.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLog.h"
#include "net/XWebManager.h"
#include "res/JsonAllBundles.h"
#include "res/XAssetBundle.h"
#include "res/XResourceManager.h"
#include "res/XResourceTag.h"
#include "res/XResourceUtility.h"

namespace {

using LoaderCallback = XResourceManager::LoaderCallback;

// Logs a std::exception thrown by the callback instead of passing it on, so that Done still makes
// the script call after it and a coroutine that reports through here goes on to its remaining
// steps.
void Native(const LoaderCallback& callback, int32_t code, const std::string& name,
            const std::shared_ptr<engine::Object>& asset) {
  try {
    XResourceLoader::DoLoaderCallback(callback, code, name, asset);
  } catch (const std::exception& e) {
    XLog::LogError("ResLoaderCallback | ", name, " | ", e.what());
  }
}

// A done report: the native callback first, then the script function on a later frame step of
// the script host, released.
template <class... A>
void Done(const LoaderCallback& csFunDone, const script::LuaFunctionPtr& luaFunDone, int32_t code,
          const std::string& name, const std::shared_ptr<engine::Object>& asset, A... luaArgs) {
  Native(csFunDone, code, name, asset);
  XLuaCallUtil::CallFunctionAsync(true, luaFunDone, code, luaArgs...);
}

// A native callback of the initialisation chain that reaches the manager only while it lives.
LoaderCallback Step(engine::Ref<XResourceManager> self, std::function<void(XResourceManager&, int32_t)> next) {
  // When the manager is gone the step is dropped and the rest of the chain with it: the
  // ManagerInitDone handed to InitLoad is then not called.
  return XResourceLoader::ResLoaderCallback::Native(
      [self, next = std::move(next)](int32_t ret, std::string, std::shared_ptr<engine::Object>) {
        if (XResourceManager* m = self.Get()) next(*m, ret);
      });
}

}  // namespace

// Outside the web build only the manifest is loaded. The web build runs a chain in which each step
// is started by the report of the one before: bundle list, manifest, three named game bundles,
// fonts, base Lua bundles, then done(0). The order matters, since the list supplies the manifest's
// bundle name as well as the font and Lua lists.
void XResourceManager::InitLoad(ManagerInitDone done) {
  const engine::Ref<XResourceManager> self(this);
  if (XEngineVarient::GetResMode() != XResMode::ResWebGL) {
    // Without a manifest the manager starts without dependency information.
    LoadResManifestAsync(nullptr, Step(self, [done](XResourceManager&, int32_t) {
                           if (done) done(0);
                         }));
    return;
  }
  // The steps are built last to first because each lambda holds a copy of the one that follows it.
  // LUA_BASE_BUNDLES and FONT_BUNDLES are read inside the lambdas, when the step runs; reading
  // them here would give their contents from before the download.
  auto preloadLua = [self, done](XResourceManager& m, int32_t) {
    m.PreloadBundlesList(XResourceTag::RESOURCE_TAG_LUA, LUA_BASE_BUNDLES, std::nullopt, nullptr,
                         Step(self, [done](XResourceManager&, int32_t) {
                           if (done) done(0);
                         }));
  };
  auto preloadFonts = [self, preloadLua](XResourceManager& m, int32_t) {
    m.PreloadBundlesList(XResourceTag::RESOURCE_TAG_GAME, FONT_BUNDLES, std::nullopt, nullptr, Step(self, preloadLua));
  };
  auto preloadGame = [self, preloadFonts](XResourceManager& m, int32_t) {
    m.PreloadBundlesList(XResourceTag::RESOURCE_TAG_GAME,
                         std::vector<std::string>{XEngineConst::BundleName_Shaders, XEngineConst::BundleName_XBehavTree,
                                                  XEngineConst::BundleName_TexxMeta},
                         std::nullopt, nullptr, Step(self, preloadFonts));
  };
  LoadAllBundlesJsonAsync(nullptr, Step(self, [self, done, preloadGame](XResourceManager& m, int32_t ret) {
                            // Only a failed list ends the start-up early with its code. The later
                            // steps ignore theirs, so a missing manifest or a failed preload still
                            // leads to done(0).
                            if (ret != 0) {
                              if (done) done(ret);
                              return;
                            }
                            m.LoadResManifestAsync(nullptr, Step(self, preloadGame));
                          }));
}

// ---- The manifest -----------------------------------------------------------------------------

void XResourceManager::LoadResManifestAsync(script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone) {
  if (XEngineVarient::GetResMode() == XResMode::Editor) {
    Done(csFunDone, luaFunDone, 1, {}, nullptr);
    return;
  }
  StartCoroutine(CoLoadResManifestAsync(std::move(luaFunDone), std::move(csFunDone)));
}

engine::Task XResourceManager::CoLoadResManifestAsync(script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone) {
  // In the web build this name is stored by OnAllBundlesJson, so the list has to be loaded before
  // the manifest.
  const std::string name = XResourceUtility::GetManifestResBundleName();
  XLog::LogWarning("load ResManifest | ", name);
  const auto wrapper = XAssetBundle::DoLoadXBundleAsync(name);
  {
    engine::Task wait = wrapper->OnAssetBundleRequestDone();
    co_await wait;
  }
  // Stays null when the bundle or the asset in it is missing. RES_MANIFEST is then set to null as
  // well, and GetBundleDependList answers with an empty list until a later load succeeds.
  std::shared_ptr<engine::BundleManifest> manifest;
  if (const auto& bundle = wrapper->GetAssetBundle())
    manifest = bundle->LoadAsset<engine::BundleManifest>(ManifestAssetName);
  if (!manifest) XLog::LogError("res manifest load failed | ", name);
  // An earlier manifest is replaced, not destroyed.
  RES_MANIFEST = manifest;
  // The code is 0 even without a manifest, so a caller has to look at the object itself. The
  // report comes before DestroyBundle, so the native callback runs while the bundle is still
  // there.
  Done(csFunDone, luaFunDone, 0, name, manifest, manifest);
  // The bundle goes; the manifest object stays. The manifest bundle is in no table or group.
  wrapper->DestroyBundle(false);
}

// ---- The all-bundles list ---------------------------------------------------------------------

void XResourceManager::LoadAllBundlesJsonAsync(script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone) {
  const std::string url = XEngineVarient::AppPakPath().value_or("") + XEngineConst::ResFileListJson;
  XLog::LogWarning("load allBundles | ", url);
  const engine::Ref<XResourceManager> self(this);
  XWebManager::HttpDownFile(
      url, url, 3,
      [self, url, luaFunDone, csFunDone](const std::string&, int32_t, const std::string&,
                                         const std::optional<XBytes>& bytes) {
        // The answer may come after the manager is gone: then nobody is told.
        if (XResourceManager* m = self.Get()) m->OnAllBundlesJson(url, bytes, luaFunDone, csFunDone);
      },
      nullptr);
}

// Turns the downloaded bytes into the manager's bundle tables. The checks come before the first
// assignment, so a failed download or decode leaves the tables as they were and reports -1.
void XResourceManager::OnAllBundlesJson(const std::string& url, const std::optional<std::vector<uint8_t>>& bytes,
                                        const script::LuaFunctionPtr& luaFunDone, const LoaderCallback& csFunDone) {
  auto fail = [&] { Done(csFunDone, luaFunDone, -1, {}, nullptr); };
  if (!bytes) {
    fail();
    return;
  }
  if (bytes->size() > kAllBundlesMaxBytes) {
    XLog::LogError("jsonAllBundles decode failed ", "(", bytes->size(), " bytes, more than ", kAllBundlesMaxBytes, ")");
    fail();
    return;
  }
  const std::string text(bytes->begin(), bytes->end());
  if (text.empty()) {
    XLog::LogError("request ", url, " empty");
    fail();
    return;
  }
  auto decoded = XJsonUtil::DoJsonDecode<JsonAllBundles>(text);
  if (!decoded) {
    XLog::LogError("jsonAllBundles decode failed ", text);
    fail();
    return;
  }
  auto list = std::make_shared<JsonAllBundles>(std::move(*decoded));
  XLog::LogWarning("JsonAllBundlesVersion | ", list->version ? list->version->FormatFullVersion() : std::string());
  JsonAllBundles::Lookups lookups = list->Collect(XEngineConst::ResManifestResBundleName);
  // A list that yields no manifest name leaves the earlier one in place, whereas the tables below
  // are replaced whatever they contain.
  if (lookups.manifest) MANIFEST_RES_BUNDLE = std::move(lookups.manifest);
  JSON_ALL_BUNDLES = std::move(list);
  ALL_BUNDLES = std::move(lookups.all);
  HEAD_BUNDLES = std::move(lookups.head);
  LUA_BASE_BUNDLES = std::move(lookups.luaBase);
  LUA_PROTOBUF_BUNDLES = std::move(lookups.luaProtobuf);
  LUA_MAPSETTINGS_BUNDLES = std::move(lookups.luaMapSettings);
  FONT_BUNDLES = std::move(lookups.font);
  // The tables have to be filled by now: in the start-up chain the native callback goes straight
  // on to the manifest and the preloads, which read them.
  Done(csFunDone, luaFunDone, 0, {}, nullptr);
}

// ---- Preload lists ----------------------------------------------------------------------------

void XResourceManager::PreloadBundlesList(const std::string& resTag, std::optional<std::vector<std::string>> bundles,
                                          const std::optional<std::string>& singleBundle,
                                          script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone) {
  // A non-empty single name replaces the list rather than joining it.
  if (singleBundle && !singleBundle->empty()) bundles = std::vector<std::string>{*singleBundle};
  // Nothing to load counts as success: the native report comes with code 0 before this call
  // returns, so InitLoad passes over absent lists.
  if (XEngineVarient::GetResMode() == XResMode::Editor || !bundles || bundles->empty()) {
    Done(csFunDone, luaFunDone, 0, {}, nullptr);
    return;
  }
  StartCoroutine(CoPreloadBundlesList(resTag, std::move(*bundles), std::move(luaFunDone), std::move(csFunDone)));
}

namespace {

// One preload list: every report counts and starts the next entry, so at most the first count of
// bundles is in flight.
struct Preload {
  std::vector<std::string> bundles;
  std::string tag;
  // Reports received, failed and empty-named entries included; the coroutine finishes when this
  // reaches the size of the list.
  int32_t loaded = 0;
  int32_t position = 0;
  XResourceManager* manager = nullptr;
  XResourceLoader::ResInitPreloadCallback::Fn report;

  // A bundle-only request of one entry; an empty name counts as done without a load.
  void Start(const std::string& name) {
    if (name.empty()) {
      XLog::LogWarning("bundleName is empty");
      report(true, name);
      return;
    }
    auto onDone = report;
    manager->FindResourceAsync<engine::Object>(
        name, "", "", nullptr, nullptr, tag, XResourceManager::InitPreloadCoFirstCount,
        XResourceLoader::ResLoaderCallback::Native(
            [onDone](int32_t code, std::string bundleName, std::shared_ptr<engine::Object>) {
              onDone(code == 0, bundleName);
            }));
  }
};

}  // namespace

// The frame loop starts the first batch, spread over frames; each report then starts one entry
// from behind the batch, so the two never start the same index.
engine::Task XResourceManager::CoPreloadBundlesList(std::string resTag, std::vector<std::string> bundles,
                                                    script::LuaFunctionPtr luaFunDone, LoaderCallback csFunDone) {
  auto preload = std::make_shared<Preload>();
  preload->bundles = std::move(bundles);
  preload->tag = std::move(resTag);
  preload->manager = this;
  const auto total = static_cast<int32_t>(preload->bundles.size());
  // At least 1, because without a first request no report would come and the last wait would not
  // end. A configured count of 4 gives 4 for 10 entries and 2 for 2 entries.
  const int32_t first = std::min(total, std::max(1, InitPreloadCoFirstCount));
  preload->position = first - 1;
  // The record owns the report function; a shared pointer captured in it would keep the record
  // alive for good.
  const std::weak_ptr<Preload> weak = preload;
  // Whether a bundle loaded is not looked at: failed bundles are simply not listed.
  preload->report = [weak, total](bool, std::string) {
    const auto p = weak.lock();
    if (!p) return;
    ++p->loaded;
    ++p->position;
    // With 10 entries and a batch of 4, position starts at 3: the first report starts index 4, the
    // sixth index 9, and the last four find nothing left.
    if (p->position < total) p->Start(p->bundles[p->position]);
  };

  const int32_t factor = InitPreloadCoFrameFactor;
  const int32_t limit = std::max(1, InitPreloadCoFrameLimit);
  int32_t started = 0;
  co_await engine::NextFrame{};
  for (int32_t frame = 0;; ++frame) {
    // A factor of 0 means one request per frame and avoids a division by zero. With factor 2 and
    // limit 3, frames 0 and 1 start one request each, frames 2 and 3 two, later frames three,
    // until the batch is out.
    const int32_t q = factor == 0 ? 0 : frame / factor;
    const int32_t count = std::max(1, std::min(q + 1, limit));
    for (int32_t k = 0; k < count && started < first; ++k) {
      const std::string name = preload->bundles[started++];
      preload->Start(name);
    }
    if (started >= first) break;
    co_await engine::NextFrame{};
  }
  while (preload->loaded < total) co_await engine::NextFrame{};
  Done(csFunDone, luaFunDone, 0, {}, nullptr);
}
