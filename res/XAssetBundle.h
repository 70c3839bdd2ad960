#pragma once
// XAssetBundle: the wrapper of one engine asset bundle, loaded from a file, memory, a memory
// stream or a URL according to where XResourceUtility::LoadBundleBytes says the bundle comes
// from. XBundleWebRequest is the wait object of the URL case. Main thread only.
//
// States: empty -> loading (an engine request, a web wait object or a stream held) -> loaded
// (the engine bundle held, nothing else) or failed (nothing held) -> destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Coroutine.h"
#include "engine/Stream.h"

class XBundleWebRequest {
 public:
  // 0 while the download runs or after success; the download's non-zero code after failure.
  int32_t ret = 0;
  std::shared_ptr<engine::AssetBundle> retBundle;

  void SetYieldOk(std::shared_ptr<engine::AssetBundle> bundle);
  void SetYieldError(int32_t error);
  // Forgets the bundle. A bundle that arrives after this belongs to no one and is unloaded.
  void Dispose();
  // A waiting task stays suspended while this holds.
  bool keepWaiting() const { return ret == 0 && !retBundle && !mDisposed; }

 private:
  bool mDisposed = false;
};

class XAssetBundle : public std::enable_shared_from_this<XAssetBundle> {
 public:
  static constexpr uint32_t mStreamReadBufferSize = 32768;
  static constexpr uint32_t mStreamReadBufferSizeBig = 65536;

  std::shared_ptr<engine::AssetBundle> mAssetBundle;
  std::shared_ptr<engine::AssetBundleCreateRequest> mAssetBundleRequest;
  std::shared_ptr<XBundleWebRequest> mBundleWebRequest;
  std::shared_ptr<engine::MemoryStream> mBundleStream;
  // The file length for a file load, the byte count for a memory or stream load, 0 for a URL.
  int64_t mBundleSize = 0;

  static std::shared_ptr<XAssetBundle> Create() { return std::make_shared<XAssetBundle>(); }
  XAssetBundle() = default;
  // A wrapper dropped while its download runs (its loading routine was stopped) leaves the
  // bundle that arrives late to be unloaded.
  ~XAssetBundle();
  XAssetBundle(const XAssetBundle&) = delete;
  XAssetBundle& operator=(const XAssetBundle&) = delete;

  // A new wrapper on which LoadXBundleAsync was called, also when that failed (its wait then
  // finds nothing).
  static std::shared_ptr<XAssetBundle> DoLoadXBundleAsync(const std::string& bundleName);
  // True when a load was started or the bundle is already loaded.
  bool LoadXBundleAsync(const std::string& bundleName);
  // Waits for the started load and keeps its bundle (a per-frame task; the wrapper stays alive
  // for the task's whole run).
  engine::Task OnAssetBundleRequestDone();

  // A new wrapper loaded synchronously; null (the wrapper destroyed) on failure.
  static std::shared_ptr<XAssetBundle> DoLoadXBundle(const std::string& bundleName);
  bool LoadXBundle(const std::string& bundleName);

  const std::shared_ptr<engine::AssetBundle>& GetAssetBundle() const { return mAssetBundle; }
  int64_t GetBundleLength() const { return mBundleSize; }
  std::vector<std::string> GetBundleAssetNames() const;
  static uint32_t GetStreamReadBufferSize(int64_t byteLen) {
    return byteLen <= 1024 ? mStreamReadBufferSize : mStreamReadBufferSizeBig;
  }

  // Unloads the engine bundle (with or without what was loaded from it), disposes a pending web
  // wait object, drops a pending request and closes the stream.
  void DestroyBundle(bool unloadAllLoadedObjects);
  void DestroyBundleStream();

 private:
  bool IsLoaded() const { return mAssetBundle && !mAssetBundle->IsDestroyed(); }
};
