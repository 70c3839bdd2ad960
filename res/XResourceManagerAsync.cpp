// The asynchronous road of the resource manager: FindResourceAsync and its routines (the main
// routine, the ready routine, the dependency batches, the dependency routine and the editor
// routine). Every routine is a per-frame task of the manager's component; the frame boundaries
// are the end of the frame before the lookup and between dependency batches, and one frame per
// step of the 300-frame waits.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "core/script/XLuaCallUtil.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "res/XAssetBundle.h"
#include "res/XResource.h"
#include "res/XResourceManager.h"
#include "res/XResourceRequestLogger.h"
#include "res/XResourceUtility.h"

struct XResourceManager::AsyncRequest {
  const engine::AssetType* type = nullptr;
  std::string bundleName;
  std::string bundlePath;
  std::string assetPath;
  script::LuaFunctionPtr luaFunc;
  script::LuaFunctionPtr luaFuncExtra;
  std::string resourceTag;
  int32_t batchCnt = 0;
  LoaderCallback loaderCallback;
};

// The shared state of one bundle's dependency batches: every completion counts and starts the
// next entry, so at most the first batch's count of dependency loads is in flight.
struct XResourceManager::DependBatch {
  std::vector<std::string> depends;
  std::shared_ptr<XResource> parent;
  std::string tag;
  script::LuaFunctionPtr progress;  // set for the requests that show progress
  int32_t loaded = 0;
  int32_t position = 0;
  DependCallback callback;
};

namespace {

// Frames a request waits for a load of the same name by another kind of routine.
constexpr int32_t kWaitFramesMax = 300;
// The engine's scene-file extension (the packer's scene assets end with it).
constexpr std::string_view kSceneFileExt = ".scene";

void Release(const script::LuaFunctionPtr& f) {
  if (f) f->Release();
}

// The lines of the main routine and the dependency routine's begin, join and loaded lines are
// written only in the bundle log's match-only mode.
template <class... Parts>
void MatchLog(const std::string& bundleName, const Parts&... parts) {
  if (XBundleLogOn() && ZelmoraLauncher::PrintBundleMatchLogOnly())
    XBundleLogLine(bundleName, xlog_detail::Concat(parts...));
}

// A callback into the scripts or a native callback: its failure is logged and the routine goes
// on with the next answer.
template <class F>
void Guarded(const char* where, const std::string& bundleName, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    XLog::LogError(where, " | ", bundleName, " | ", e.what());
  }
}

void Native(const XResourceManager::LoaderCallback& callback, int32_t code, const std::string& bundleName,
            const std::shared_ptr<engine::Object>& asset) {
  Guarded("ResLoaderCallback", bundleName,
          [&] { XResourceLoader::DoLoaderCallback(callback, code, bundleName, asset); });
}

// "engine::TextAsset" for the log lines.
std::string TypeName(const engine::AssetType* type) {
  if (!type) return {};
  int status = 0;
  char* text = abi::__cxa_demangle(type->name, nullptr, nullptr, &status);
  std::string name = status == 0 && text ? text : type->name;
  std::free(text);
  return name;
}

bool NeedsProgress(const engine::AssetType& type) {
  return &type == &engine::AssetTypeOf<engine::Object>() || &type == &engine::AssetTypeOf<engine::SpriteAtlas>();
}

}  // namespace

void XResourceManager::FindResourceAsync(const engine::AssetType& type, const std::string& bundleName,
                                         const std::string& bundlePath, const std::string& assetPath,
                                         script::LuaFunctionPtr luaFunc, script::LuaFunctionPtr luaFuncExtra,
                                         const std::string& resourceTag, int32_t batchCnt,
                                         LoaderCallback loaderCallback) {
  XResourceRequestLogger::OnEditorBundleRequest(bundleName, bundlePath);
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    // The application is closing: the request is dropped, nothing is called or released.
    XLog::LogWarning("FindResourceAsync Cancel On Exit", bundlePath.empty() ? "" : " | ", bundlePath,
                     assetPath.empty() ? "" : " | ", assetPath);
    return;
  }
  auto request = std::make_shared<AsyncRequest>();
  request->type = &type;
  request->bundleName = bundleName;
  request->bundlePath = bundlePath;
  request->assetPath = assetPath;
  request->luaFunc = std::move(luaFunc);
  request->luaFuncExtra = std::move(luaFuncExtra);
  request->resourceTag = resourceTag;
  request->batchCnt = batchCnt;
  request->loaderCallback = std::move(loaderCallback);
  if (XEngineVarient::GetResMode() == XResMode::Editor) {
    Release(request->luaFuncExtra);
    StartCoroutine(CoFindResourceInEditor(request));
    return;
  }
  request->bundleName = FormatRequestBundleName(bundleName, bundlePath);
  if (request->bundleName.empty()) {
    XLog::LogError("bundleName empty");
    Guarded("FindResourceAsync", bundlePath, [&] {
      XLuaCallUtil::CallFunction(false, request->luaFunc, 1, std::shared_ptr<engine::Object>(), bundlePath);
    });
    Release(request->luaFunc);
    Release(request->luaFuncExtra);
    Native(request->loaderCallback, -1, request->bundleName, nullptr);
    return;
  }
  StartCoroutine(CoLoadBundleResourceAsync(std::move(request)));
}

bool XResourceManager::IsInLoaderList(const std::string& bundleName) const {
  return mResLoader.count(bundleName) != 0 || mDependLoader.count(bundleName) != 0;
}

void XResourceManager::OnBundleDependLoaded(bool ok, const std::string& bundleName,
                                            const std::shared_ptr<XResource>& record,
                                            const std::shared_ptr<XResource>& parent,
                                            const DependCallback& dependCallback) {
  if (record && parent) record->AddResParent(parent);
  if (dependCallback)
    Guarded("ResDependLoaderCallback", bundleName, [&] { (*dependCallback)(ok, bundleName); });
}

// ---- The main routine -------------------------------------------------------------------------

engine::Task XResourceManager::CoLoadBundleResourceAsync(std::shared_ptr<AsyncRequest> request) {
  co_await engine::EndOfFrame{};
  const std::string name = request->bundleName;
  MatchLog(name, "[XResourceManager.CoLoadBundleResourceAsync] Co LoadBundleResourceAsync | begin | ",
           request->resourceTag);

  auto fail = [&] {
    Guarded("FindResourceAsync", name, [&] { XLuaCallUtil::CallFunction(false, request->luaFunc, -1); });
    Release(request->luaFunc);
    Release(request->luaFuncExtra);
    Native(request->loaderCallback, -1, name, nullptr);
  };

  if (auto listed = FindBundleLoaded(name); listed && listed->IsValidAssetBundle()) {
    engine::Task ready = CoBundleResourceReady(request, listed);
    co_await ready;
    co_return;
  }

  if (mDependLoader.count(name) != 0) {
    // A dependency routine loads it: wait for the loaded table, which does not learn of a
    // failure, so a failed load is seen only at the limit.
    XLog::LogWarning("[depend loader] exist | ", name);
    for (int32_t frame = 1;; ++frame) {
      co_await engine::NextFrame{};
      if (frame > kWaitFramesMax) {
        XLog::LogError("[depend loader] wait exist | ", name, " | waitFrame | ", frame);
        fail();
        co_return;
      }
      if (auto listed = FindBundleLoaded(name)) {
        if (listed->IsValidAssetBundle()) {
          engine::Task ready = CoBundleResourceReady(request, listed);
          co_await ready;
        } else {
          fail();
        }
        co_return;
      }
    }
  }

  auto loader = std::make_shared<XResourceLoader>(*request->type, name, request->bundlePath, request->assetPath,
                                                  request->luaFunc, request->luaFuncExtra,
                                                  request->loaderCallback, nullptr);
  if (auto it = mResLoader.find(name); it != mResLoader.end()) {
    it->second->push_back(std::move(loader));  // the routine that owns the list answers it
    co_return;
  }
  const auto list = std::make_shared<LoaderList>(LoaderList{loader});
  mResLoader[name] = list;
  // A record listed without a bundle (a reload) is loaded again; otherwise a new one.
  std::shared_ptr<XResource> record = FindBundleLoaded(name);
  if (!record) record = XResource::Create(name, request->resourceTag);
  {
    engine::Task depends = CoLoadDependsBatchLimit(record, request);
    co_await depends;
  }
  MatchLog(name,
           "[XResourceManager.CoLoadBundleResourceAsync.AfterCoLoadDependsBatchLimit] Co "
           "LoadBundleResourceAsync | depend loaded | ",
           record->GetResourceTag());

  const auto wrapper = XAssetBundle::DoLoadXBundleAsync(name);
  {
    engine::Task wait = wrapper->OnAssetBundleRequestDone();
    co_await wait;
  }
  MatchLog(name,
           "[XResourceManager.CoLoadBundleResourceAsync.AfterOnAssetBundleRequestDone] Co "
           "LoadBundleResourceAsync | bundle loaded | ",
           record->GetResourceTag());
  const std::string tag = record->GetResourceTag();
  bool loaded = false;
  bool entered = true;
  if (wrapper->GetAssetBundle()) {
    record->SetXAssetBundle(wrapper);
    AddResBundleLoaded(record);
    // A synchronous find may have listed another record of the name meanwhile.
    entered = FindBundleLoaded(name) == record;
    loaded = true;
  } else {
    wrapper->DestroyBundle(true);
    record->XResourceRelease(-1, true, {}, "[LoadAsync_Fail] [Parent]");
  }

  // Loaders that join while an answer waits for its asset are answered too.
  for (size_t i = 0; i < list->size(); ++i) {
    engine::Task answer = CoAnswerLoader((*list)[i], record, loaded, i == 0, tag, request->type);
    co_await answer;
  }
  RemoveLoaderList(name, list);
  // An unlisted copy keeps no bundle loaded; what was taken from it lives on.
  if (!entered) record->DestroyResBundle(false);
}

engine::Task XResourceManager::CoAnswerLoader(std::shared_ptr<XResourceLoader> loader,
                                              std::shared_ptr<XResource> record, bool bundleLoaded, bool first,
                                              std::string tag, const engine::AssetType* routineType) {
  // A loader released meanwhile (ClearAllLoader) is answered no more.
  if (!loader || loader->GetReferenceCount() <= 0 || !loader->GetLoaderAssetType()) co_return;
  const engine::AssetType* type = loader->GetLoaderAssetType();
  const std::string name = loader->GetBundleName();
  const std::string assetPath = loader->GetAssetPath();
  auto answer = [&](bool ok, const std::shared_ptr<engine::Object>& asset, int32_t code) {
    Guarded("FindResourceAsync", name, [&] { loader->LuaCallBack(ok, asset, tag); });
    Guarded("ResLoaderCallback", name, [&] { loader->DoLoaderCallback(code, asset); });
    loader->XLoaderRelease();
  };
  if (XResourceUtility::IsNoNeedLoadAssetByType(*type)) {
    answer(bundleLoaded, nullptr, 1);
    co_return;
  }
  if (!bundleLoaded) {
    answer(false, nullptr, -1);
    co_return;
  }
  if (!first && !record->IsValidAssetBundle())
    XLog::LogWarning("Detect Wrong Way To Clear Bundle | ", name, " | ", assetPath);
  const auto assetRequest = record->XLoadAssetAsync(*type, assetPath);
  if (assetRequest)
    co_await *assetRequest;
  else
    co_await engine::NextFrame{};
  if (loader->GetReferenceCount() <= 0) co_return;
  const auto asset = XResourceUtility::GetUObjectFromRequestAsset(*type, assetRequest.get(), record.get(), assetPath);
  if (!asset) {
    if (record->IsValidAssetBundle())
      XLog::LogError("reqAsset failed | ", name, " | ", assetPath, " | ", TypeName(routineType), " | ",
                     TypeName(type));
    else
      XLog::LogError("reqAsset failed by bundle lost | ", name, " | ", assetPath);
  }
  answer(asset != nullptr, asset, 0);
}

void XResourceManager::RemoveLoaderList(const std::string& bundleName, const std::shared_ptr<LoaderList>& list) {
  if (auto it = mResLoader.find(bundleName); it != mResLoader.end() && it->second == list) mResLoader.erase(it);
  list->clear();
}

void XResourceManager::RemoveDependList(const std::string& bundleName, const std::shared_ptr<DependList>& list) {
  if (auto it = mDependLoader.find(bundleName); it != mDependLoader.end() && it->second == list)
    mDependLoader.erase(it);
  list->clear();
}

// ---- The ready routine ------------------------------------------------------------------------

engine::Task XResourceManager::CoBundleResourceReady(std::shared_ptr<AsyncRequest> request,
                                                     std::shared_ptr<XResource> record) {
  const std::string tag = record->GetResourceTag();
  const std::string& name = request->bundleName;
  XBundleLog(name, "[XResourceManager.OnBundleResourceLoadOk] |  On BundleResourceLoad Ok | ", tag);
  if (XResourceUtility::IsNoNeedLoadAssetByType(*request->type)) {
    XResourceLoader::DoLuaCallBack(true, request->bundlePath, name, tag, request->luaFunc, request->luaFuncExtra,
                                   nullptr);
    Native(request->loaderCallback, 1, name, nullptr);
    co_return;
  }
  const auto assetRequest = record->XLoadAssetAsync(*request->type, request->assetPath);
  if (assetRequest)
    co_await *assetRequest;
  else
    co_await engine::NextFrame{};
  const auto asset =
      XResourceUtility::GetUObjectFromRequestAsset(*request->type, assetRequest.get(), record.get(), request->assetPath);
  XResourceLoader::DoLuaCallBack(asset != nullptr, request->bundlePath, name, tag, request->luaFunc,
                                 request->luaFuncExtra, asset);
  Native(request->loaderCallback, 0, name, asset);
}

// ---- Dependency batches -----------------------------------------------------------------------

engine::Task XResourceManager::CoLoadDependsBatchLimit(std::shared_ptr<XResource> record,
                                                       std::shared_ptr<AsyncRequest> request) {
  const uint64_t generation = mLoaderGeneration;
  const std::string name = record->GetBundleName();
  auto batch = std::make_shared<DependBatch>();
  batch->depends = FindResBundleDepends(name);
  if (XBundleLogOn() && batch->depends.size() == 1 &&
      XString::StringIndexOf(name, kSceneFileExt, true) != std::string::npos)
    XLog::LogError("[bundle depend count = 1] ", name);
  if (batch->depends.empty()) co_return;

  const auto total = static_cast<int32_t>(batch->depends.size());
  const int32_t asked = request->batchCnt < 1 ? DependBatchCoFirstCount : request->batchCnt;
  const int32_t first = std::min(total, std::max(1, asked));
  batch->parent = record;
  batch->tag = record->GetResourceTag();
  if (NeedsProgress(*request->type)) batch->progress = request->luaFuncExtra;
  batch->position = first - 1;
  const std::weak_ptr<DependBatch> weak = batch;
  batch->callback = XResourceLoader::ResDependLoaderCallback::Native([this, weak, total](bool, std::string) {
    const auto b = weak.lock();
    if (!b) return;
    ++b->loaded;
    ++b->position;
    // The progress goes out before the next entry starts: a dependency that is listed already
    // reports within its start, and the progress must still run 1/(n+1), 2/(n+1), ...
    if (b->progress)
      XLuaCallUtil::CallFunctionAsync(false, b->progress, static_cast<float>(b->loaded) / static_cast<float>(total + 1));
    if (b->position < total) StartDependRoutine(b->parent, b->depends[b->position], b->callback, b->tag);
  });

  const int32_t factor = DependBatchCoFrameFactor;
  const int32_t limit = std::max(1, DependBatchCoFrameLimit);
  int32_t started = 0;
  co_await engine::EndOfFrame{};
  for (int32_t frame = 0;; ++frame) {
    const int32_t q = factor == 0 ? 0 : frame / factor;
    const int32_t count = std::max(1, std::min(q + 1, limit));
    for (int32_t k = 0; k < count && started < first; ++k) {
      const std::string depend = batch->depends[started++];
      StartDependRoutine(record, depend, batch->callback, batch->tag);
    }
    if (started >= first) break;
    co_await engine::EndOfFrame{};
  }
  // Reports that ClearAllLoader dropped never come: the batch ends with them.
  while (batch->loaded < total && generation == mLoaderGeneration) co_await engine::EndOfFrame{};
}

void XResourceManager::StartDependRoutine(const std::shared_ptr<XResource>& parent, const std::string& bundleName,
                                          const DependCallback& dependCallback, const std::string& resourceTag) {
  StartCoroutine(CoLoadBundleDependAsync(parent, bundleName, dependCallback, resourceTag));
}

// ---- The dependency routine -------------------------------------------------------------------

engine::Task XResourceManager::CoLoadBundleDependAsync(std::shared_ptr<XResource> parent, std::string name,
                                                       DependCallback dependCallback, std::string tag) {
  const std::string parentName = parent->GetBundleName();
  MatchLog(name, "[XResourceManager.CoLoadBundleDependAsync] Co LoadBundleDependAsync | begin | ", tag,
           " | parent is ", parentName);
  if (name.empty() || name == parentName) {
    XLog::LogWarning("bundleName wrong, name=", name, "parent=", parentName);
    OnBundleDependLoaded(true, name, nullptr, nullptr, dependCallback);
    co_return;
  }
  if (auto listed = FindBundleLoaded(name)) {
    XBundleLog(name,
               "[XResourceManager.CoLoadBundleDependAsync.BundleExist] Co LoadBundleDependAsync | bundle existed | ",
               listed->GetResourceTag(), " | parent is ", parentName);
    OnBundleDependLoaded(true, name, listed, parent, dependCallback);
    co_return;
  }
  if (mResLoader.count(name) != 0) {
    XLog::LogWarning("[res loader] exist | ", name);
    for (int32_t frame = 1;; ++frame) {
      co_await engine::NextFrame{};
      if (frame > kWaitFramesMax) {
        XLog::LogWarning("[res loader] wait exist | ", name, " | waitFrame | ", frame);
        OnBundleDependLoaded(false, name, nullptr, nullptr, dependCallback);
        co_return;
      }
      if (auto listed = FindBundleLoaded(name)) {
        OnBundleDependLoaded(true, name, listed, parent, dependCallback);
        co_return;
      }
    }
  }
  auto loader = std::make_shared<XResourceLoader>(engine::AssetTypeOf<engine::Object>(), name, std::string(),
                                                  std::string(), nullptr, nullptr, nullptr, dependCallback);
  if (auto it = mDependLoader.find(name); it != mDependLoader.end()) {
    MatchLog(name,
             "[XResourceManager.CoLoadBundleDependAsync.ExistDependLoader] Co LoadBundleDependAsync | add to "
             "depend loaders | ",
             tag, " | parent is ", parentName);
    it->second->push_back({std::move(loader), parent});  // the owning routine answers it
    co_return;
  }
  const auto list = std::make_shared<DependList>(DependList{{loader, parent}});
  mDependLoader[name] = list;
  const auto record = XResource::Create(name, tag);
  const auto wrapper = XAssetBundle::DoLoadXBundleAsync(name);
  {
    engine::Task wait = wrapper->OnAssetBundleRequestDone();
    co_await wait;
  }
  MatchLog(name,
           "[XResourceManager.CoLoadBundleDependAsync.AfterOnAssetBundleRequestDone] Co LoadBundleDependAsync | "
           "bundle loaded | ",
           record->GetResourceTag(), " | ", tag, " | parent is ", parentName);
  bool loaded = false;
  bool entered = true;
  std::shared_ptr<XResource> listed;
  size_t linked = 0;  // waiters whose parent holds its link already
  if (wrapper->GetAssetBundle()) {
    record->SetXAssetBundle(wrapper);
    AddResBundleLoaded(record, parent);
    listed = FindBundleLoaded(name);
    // A synchronous find may have listed another record of the name meanwhile: the parents
    // link to that one, and this copy gives up its bundle.
    entered = listed == record;
    if (!entered) record->DestroyResBundle(false);
    linked = entered ? 1 : 0;
    loaded = true;
  } else {
    XLog::LogError("Co LoadBundleDepend Async | bundle null when others loaded | ", name, " | Error | ",
                   record->GetResourceTag(), " | ", tag, " | parent is ", parentName);
    wrapper->DestroyBundle(true);
    record->XResourceRelease(-1, true, {}, "[LoadAsync_Fail] [Childs]");
  }
  if (loaded && listed) {
    for (size_t i = linked; i < list->size(); ++i)
      if ((*list)[i].parent) listed->AddResParent((*list)[i].parent);
    linked = list->size();
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const DependWaiter waiter = (*list)[i];
    // A parent that joined while an earlier callback ran links here.
    if (loaded && listed && i >= linked && waiter.parent) listed->AddResParent(waiter.parent);
    if (!waiter.loader || waiter.loader->GetReferenceCount() <= 0) continue;
    Guarded("ResDependLoaderCallback", name, [&] { waiter.loader->DoDependCallback(loaded); });
    waiter.loader->XLoaderRelease();
  }
  RemoveDependList(name, list);
}

// ---- The editor routine -----------------------------------------------------------------------

engine::Task XResourceManager::CoFindResourceInEditor(std::shared_ptr<AsyncRequest> request) {
  co_await engine::NextFrame{};
  const auto result = FindResource(*request->type, request->bundleName, request->bundlePath, request->assetPath,
                                   request->resourceTag);
  Guarded("FindResourceAsync", request->bundleName,
          [&] { XLuaCallUtil::CallFunction(false, request->luaFunc, 1, result, request->bundlePath); });
  Release(request->luaFunc);
  Native(request->loaderCallback, 0, request->bundleName, result);
}
