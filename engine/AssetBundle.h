#pragma once
// An asset bundle: our .jet container (layout in bundle/JetReader.cpp), loaded from a file,
// memory or a stream, synchronously or asynchronously, and the assets made from it.
//
// Creation checks the whole container first: a bundle that fails any check is refused whole
// (null, and one error naming the bundle and the check). With a check value (not 0) its CRC is
// compared too. Asynchronous creation reads, checks and parses on the loader workers; the
// bundle object is made on the main thread in the task phase of a later frame.
//
// Assets are made on the main thread when first loaded and kept: loading one again gives the
// same object. A name matches an asset's full path, its file name or its file name without the
// extension (ASCII case folded), in that order of preference; a class matches when the asset is
// of it. Asynchronous loads decode images on the workers first. The bundle owns what it made:
// Unload(false) lets go of it (what others hold lives on), Unload(true) destroys it all.
// Links to assets of other bundles resolve against the bundles loaded at that moment.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/AssetType.h"
#include "engine/AsyncOperation.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/bundle/JetData.h"

namespace engine {

class AssetBundleCreateRequest;
class AssetBundleRequest;
struct DecodedImage;

enum class BundleSource { Memory, File, Stream };

struct BundleLoads;

class AssetBundle : public Object {
  struct Key {};
  friend struct BundleLoads;

 public:
  static constexpr std::uint64_t kDefaultMaxBundleBytes = std::uint64_t{256} << 20;
  // A setting: a bundle larger than this is refused unread.
  static std::uint64_t maxBundleBytes();
  static void set_maxBundleBytes(std::uint64_t bytes);

  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::uint32_t crc = 0);
  // The bundle keeps the buffer it is given (moved, not copied).
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes, std::uint32_t crc = 0);
  // Reads the stream through a buffer of bufferSize bytes (0: 64 KiB).
  static std::shared_ptr<AssetBundle> LoadFromStream(std::shared_ptr<Stream> stream, std::uint32_t crc = 0,
                                                     std::uint32_t bufferSize = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                     std::uint32_t crc = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<std::uint8_t> bytes,
                                                                       std::uint32_t crc = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromStreamAsync(std::shared_ptr<Stream> stream,
                                                                       std::uint32_t crc = 0,
                                                                       std::uint32_t bufferSize = 0);
  // The bundles loaded and not unloaded, oldest first.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  // A loaded bundle by its name (case folded), or null.
  static std::shared_ptr<AssetBundle> FindLoaded(std::string_view name);
  // Bundle objects made and not unloaded, whether anyone holds them or not (tests look for
  // bundles left loaded).
  static std::size_t LiveCount();

  AssetBundle(Key, std::shared_ptr<const jet::BundleData> data, BundleSource source, std::string sourcePath,
              std::thread::id readThread);
  ~AssetBundle() override;

  template <class T = Object>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name, AssetTypeOf<T>()));
  }
  template <class T = Object>
  std::vector<std::shared_ptr<T>> LoadAllAssets() {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : LoadAllAssets(AssetTypeOf<T>())) out.push_back(std::static_pointer_cast<T>(o));
    return out;
  }
  template <class T = Object>
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name) {
    return LoadAssetAsync(name, AssetTypeOf<T>());
  }
  template <class T = Object>
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync() {
    return LoadAllAssetsAsync(AssetTypeOf<T>());
  }
  std::shared_ptr<Object> LoadAsset(std::string_view name, const AssetType& type);
  std::vector<std::shared_ptr<Object>> LoadAllAssets(const AssetType& type);
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, const AssetType& type);
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const AssetType& type);

  bool Contains(std::string_view name) const;
  // Asset names in stored order (scenes excluded).
  std::vector<std::string> GetAllAssetNames() const;
  // The scenes of a streamed-scene bundle, in stored order.
  std::vector<std::string> GetAllScenePaths() const;
  bool isStreamedSceneAssetBundle() const;
  // The bundles this one's links point into.
  const std::vector<std::string>& dependencies() const { return mDependencies; }

  // Unloads the bundle; with unloadAllLoadedObjects every object made from it is destroyed too,
  // otherwise the assets it made pass to the engine's store (Resources) until the release of
  // unused assets.
  void Unload(bool unloadAllLoadedObjects);

  // Where the bytes came from, the thread that read them, and the frame the bundle was made in.
  BundleSource source() const { return mSource; }
  const std::string& sourcePath() const { return mSourcePath; }
  std::thread::id readThread() const { return mReadThread; }
  int completionFrame() const { return mCompletionFrame; }
  std::uint64_t byteSize() const { return mByteSize; }
  // The parsed container while loaded (null after Unload).
  const std::shared_ptr<const jet::BundleData>& data() const { return mData; }

  // Engine internals.
  static void ResetLoaded();

 private:
  friend class AssetMaker;

  // Candidate entries for a name, best match first.
  std::vector<std::size_t> Match(std::string_view name) const;
  int FindEntry(std::string_view name, const AssetType& type) const;
  // The asset of entry i, made now when it was not yet (with pixels decoded ahead when given).
  std::shared_ptr<Object> Make(std::size_t i, DecodedImage* decoded = nullptr);
  std::shared_ptr<AssetBundleRequest> StartAssetRequest(std::vector<std::size_t> entries,
                                                        const AssetType& type);
  static std::shared_ptr<AssetBundle> Register(std::shared_ptr<AssetBundle> bundle);
  void DropLive();

  std::shared_ptr<const jet::BundleData> mData;
  std::vector<std::string> mDependencies;
  std::vector<std::shared_ptr<Object>> mAssets;  // made assets, by entry
  std::vector<char> mMaking;                     // entries being made (link cycles stop there)
  std::vector<std::weak_ptr<Object>> mMade;      // everything made, for Unload(true)
  std::unordered_map<std::string, std::vector<std::size_t>> mByPath, mByFile, mByStem;
  BundleSource mSource;
  std::string mSourcePath;
  std::thread::id mReadThread;
  int mCompletionFrame = 0;
  std::uint64_t mByteSize = 0;
  bool mStreamed = false;
  bool mLive = true;
};

class AssetBundleCreateRequest : public AsyncOperation {
 public:
  // The bundle once done; null when it was refused.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return mBundle; }

 private:
  friend class AssetBundle;
  friend struct BundleLoads;
  AssetBundleCreateRequest() = default;
  std::shared_ptr<AssetBundle> mBundle;
};

class AssetBundleRequest : public AsyncOperation {
 public:
  // The first asset loaded (null when none).
  std::shared_ptr<Object> asset() const { return mAssets.empty() ? nullptr : mAssets.front(); }
  const std::vector<std::shared_ptr<Object>>& allAssets() const { return mAssets; }

 private:
  friend class AssetBundle;
  AssetBundleRequest() = default;
  std::vector<std::shared_ptr<Object>> mAssets;
};

}  // namespace engine
