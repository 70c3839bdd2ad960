/*
 * Loads asset bundles from a file, memory or a stream, keeps a list of the loaded ones, and makes
 * their assets on demand. Each load first goes through Open, which gets the bytes and has them
 * checked and parsed on the calling thread or a worker; the bundle object is then made and
 * registered on the main thread. Assets are found by folded name in three tables and made once by
 * Make, which the synchronous and asynchronous loads share. The parsed container is shared with
 * running jobs, so Unload can drop the bundle's own reference while a worker still reads. After
 * Unload, mData is null, and the methods test this before touching entries.
 */
#include "engine/AssetBundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/LoadWorkers.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/bundle/AssetMaker.h"
#include "engine/bundle/JetReader.h"

namespace engine {
namespace {

// Atomic because Read may load it on a worker while the main thread sets a new value.
std::atomic<std::uint64_t> gMaxBundleBytes{AssetBundle::kDefaultMaxBundleBytes};
// Registered bundles in load order (main thread). Unloaded and dropped ones are skipped by the
// readers and stay until the list holds twice as many entries as there are live bundles, so a
// load or an unload scans nothing and thousands of bundles come and go in linear time.
std::vector<std::weak_ptr<AssetBundle>> gLoaded;
// Goes up in the constructor and down in DropLive. It is only a number and guards no other data,
// so relaxed ordering is enough.
std::atomic<std::size_t> gLive{0};                // made and not unloaded, held or not

constexpr std::uint32_t kDefaultStreamBuffer = 64 * 1024;

// Folds only A to Z and leaves other bytes alone, so UTF-8 text stays intact: "Icon_É.PNG" becomes
// "icon_É.png". Names are folded both when stored and when looked up, so both sides must use this
// function.
std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Where a bundle's bytes come from, and reading them (on any thread).
struct ByteSource {
  // Memory is the default, which is why the memory loads set only the bytes.
  BundleSource kind = BundleSource::Memory;
  std::string path;
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<Stream> stream;
  // 0 means kDefaultStreamBuffer; used for streams only.
  std::uint32_t bufferSize = 0;

  std::string Describe() const {
    switch (kind) {
      case BundleSource::File:
        return path;
      case BundleSource::Stream:
        return "from a stream";
      case BundleSource::Memory:
        break;
    }
    return "from memory";
  }

  std::string TooLarge(std::uint64_t size) const {
    return std::to_string(size) + " bytes, past the cap of " + std::to_string(gMaxBundleBytes.load());
  }

  // Returns null with error set on failure. The cap is taken once at the start, so a change during
  // a long read does not move the limit for that read.
  std::shared_ptr<const std::vector<std::uint8_t>> Read(std::string& error) {
    const std::uint64_t cap = gMaxBundleBytes.load();
    switch (kind) {
      case BundleSource::Memory:
        if (bytes.size() > cap) {
          error = TooLarge(bytes.size());
          return nullptr;
        }
        // Moves the bytes out, so a memory source can be read only once. Describe still works
        // afterwards, since it needs only the kind and path.
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
      case BundleSource::File: {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
          error = "no such file";
          return nullptr;
        }
        // Asks the open handle rather than the path, so the size and type belong to the very file
        // being read even if the path is replaced meanwhile. Only a regular file has a size that
        // can be relied on to allocate the buffer.
        struct stat st {};
        if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
          std::fclose(f);
          error = "not a regular file";
          return nullptr;
        }
        const auto size = static_cast<std::uint64_t>(st.st_size);
        if (size > cap) {
          std::fclose(f);
          error = TooLarge(size);
          return nullptr;
        }
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
        // An empty file skips the read, since data() of an empty vector may be null. It then
        // passes as zero bytes and is left to the container check.
        const std::size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
        // A file that grew since: one byte more tells (it is then refused by its length field).
        std::uint8_t extra;
        const bool more = std::fread(&extra, 1, 1, f) == 1;
        std::fclose(f);
        if (got != data.size() || more) {
          error = "the file changed while it was read";
          return nullptr;
        }
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
      }
      case BundleSource::Stream: {
        if (!stream) {
          error = "no stream";
          return nullptr;
        }
        // The reported length gives an early refusal and the size to reserve; the loop below still
        // counts what really arrives.
        const std::uint64_t length = stream->Length();
        if (length > cap) {
          error = TooLarge(length);
          return nullptr;
        }
        std::vector<std::uint8_t> data;
        data.reserve(static_cast<std::size_t>(length));
        std::vector<std::uint8_t> buffer(bufferSize ? bufferSize : kDefaultStreamBuffer);
        while (true) {
          const std::size_t n = stream->Read(buffer);
          if (n == 0) break;
          // Checked before appending, so the data never grows past the cap: with a cap of 100, 90
          // bytes held and 20 more read, the load is refused at 110.
          if (data.size() + n > cap) {
            error = TooLarge(data.size() + n);
            return nullptr;
          }
          data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        }
        return std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
      }
    }
    return nullptr;
  }
};

// Reading and checking: the part of a creation that may run on a worker.
struct Opened {
  std::shared_ptr<const jet::BundleData> data;
  std::string error;
  std::thread::id readThread;
};

// A null data in the result means failure, with the reason in error. Progress goes to 0.5 once the
// bytes are in and 0.9 once they are parsed; the rest is left for the main thread. Synchronous
// loads pass null for progress.
Opened Open(ByteSource& source, std::uint32_t crc, std::atomic<float>* progress) {
  Opened out;
  out.readThread = std::this_thread::get_id();
  std::string error;
  auto bytes = source.Read(error);
  if (!bytes) {
    out.error = error;
    return out;
  }
  if (progress) progress->store(0.5f, std::memory_order_relaxed);
  jet::ReadResult r = jet::ReadBundle(std::move(bytes), crc);
  out.data = std::move(r.bundle);
  out.error = std::move(r.error);
  if (progress) progress->store(0.9f, std::memory_order_relaxed);
  return out;
}

void LogRefused(const std::string& what, const std::string& error) {
  Debug::LogError("AssetBundle " + what + " refused: " + error);
}

}  // namespace

// Creation, synchronous and asynchronous.
struct BundleLoads {
  using Key = AssetBundle::Key;
  // Runs after Open, when the source's bytes may already be moved away, so it uses only the kind
  // and path. The path is kept for files alone; other sources get an empty one.
  static std::shared_ptr<AssetBundle> Make(Opened& opened, ByteSource& source) {
    auto b = std::make_shared<AssetBundle>(Key{}, std::move(opened.data), source.kind,
                                           source.kind == BundleSource::File ? source.path : std::string(),
                                           opened.readThread);
    return AssetBundle::Register(std::move(b));
  }

  static std::shared_ptr<AssetBundle> Load(ByteSource source, std::uint32_t crc) {
    ENGINE_ASSERT_MAIN_THREAD();
    Opened opened = Open(source, crc, nullptr);
    if (!opened.data) {
      LogRefused(source.Describe(), opened.error);
      return nullptr;
    }
    return Make(opened, source);
  }

  static std::shared_ptr<AssetBundleCreateRequest> LoadAsync(ByteSource source, std::uint32_t crc) {
    ENGINE_ASSERT_MAIN_THREAD();
    // Uses new because the constructor is private: make_shared could not reach it, while this
    // struct is a friend.
    std::shared_ptr<AssetBundleCreateRequest> request(new AssetBundleCreateRequest());
    struct Job {
      ByteSource source;
      std::uint32_t crc;
      std::shared_ptr<std::atomic<float>> progress;
      Opened opened;
    };
    // Shared by both callbacks: the worker fills opened, and the main-thread half reads it
    // afterwards.
    auto job = std::make_shared<Job>(Job{std::move(source), crc, request->mProgress, {}});
    LoadWorkers::Post([job] { job->opened = Open(job->source, job->crc, job->progress.get()); },
                      [job, request] {
                        // Nobody waits any more (the request is ours alone): drop the result.
                        if (request.use_count() == 1 && !request->hasCompletedHandlers()) return;
                        // A refused bundle logs its error and still completes the request, so
                        // waiters go on and find a null assetBundle.
                        if (job->opened.data) {
                          request->mBundle = Make(job->opened, job->source);
                        } else {
                          LogRefused(job->source.Describe(), job->opened.error);
                        }
                        request->Complete();
                      });
    return request;
  }
};

std::uint64_t AssetBundle::maxBundleBytes() { return gMaxBundleBytes.load(); }
// Applies to reads that start after the call; one already running keeps the cap it took.
void AssetBundle::set_maxBundleBytes(std::uint64_t bytes) { gMaxBundleBytes.store(bytes); }

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::uint32_t crc) {
  ByteSource s;
  s.kind = BundleSource::File;
  s.path = path;
  return BundleLoads::Load(std::move(s), crc);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::uint32_t crc) {
  ByteSource s;
  s.bytes = std::move(bytes);
  return BundleLoads::Load(std::move(s), crc);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromStream(std::shared_ptr<Stream> stream, std::uint32_t crc,
                                                         std::uint32_t bufferSize) {
  ByteSource s;
  s.kind = BundleSource::Stream;
  s.stream = std::move(stream);
  s.bufferSize = bufferSize;
  return BundleLoads::Load(std::move(s), crc);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         std::uint32_t crc) {
  ByteSource s;
  s.kind = BundleSource::File;
  s.path = path;
  return BundleLoads::LoadAsync(std::move(s), crc);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<std::uint8_t> bytes,
                                                                           std::uint32_t crc) {
  ByteSource s;
  s.bytes = std::move(bytes);
  return BundleLoads::LoadAsync(std::move(s), crc);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromStreamAsync(std::shared_ptr<Stream> stream,
                                                                           std::uint32_t crc,
                                                                           std::uint32_t bufferSize) {
  ByteSource s;
  s.kind = BundleSource::Stream;
  s.stream = std::move(stream);
  s.bufferSize = bufferSize;
  return BundleLoads::LoadAsync(std::move(s), crc);
}

// The constructor has already counted the new bundle in gLive. With 10 live bundles the limit is 2
// * 10 + 16 = 36, so the sweep runs once the list holds 37 entries. The 16 keeps short lists from
// being swept again and again.
std::shared_ptr<AssetBundle> AssetBundle::Register(std::shared_ptr<AssetBundle> bundle) {
  bundle->mCompletionFrame = Time::frameCount();
  if (gLoaded.size() > 2 * gLive.load(std::memory_order_relaxed) + 16)
    std::erase_if(gLoaded, [](const std::weak_ptr<AssetBundle>& w) {
      auto b = w.lock();
      return !b || b->IsDestroyed();
    });
  gLoaded.push_back(bundle);
  return bundle;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (const auto& w : gLoaded)
    if (auto b = w.lock(); b && !b->IsDestroyed()) out.push_back(std::move(b));
  return out;
}

// When several loaded bundles share a name, the one loaded first wins.
std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
  const std::string key = Folded(name);
  for (const auto& w : gLoaded)
    if (auto b = w.lock(); b && !b->IsDestroyed() && Folded(b->name()) == key) return b;
  return nullptr;
}

// Only forgets the list: bundles that others hold stay loaded and still count in LiveCount, but
// FindLoaded no longer sees them.
void AssetBundle::ResetLoaded() { gLoaded.clear(); }

// The name is read before data is moved, because the base class is initialised before the members.
// From then on data is empty, so the body must use mData.
AssetBundle::AssetBundle(Key, std::shared_ptr<const jet::BundleData> data, BundleSource source,
                         std::string sourcePath, std::thread::id readThread)
    : Object(std::string(data->name)),
      mData(std::move(data)),
      mSource(source),
      mSourcePath(std::move(sourcePath)),
      mReadThread(readThread) {
  gLive.fetch_add(1, std::memory_order_relaxed);
  // Size, scene flag and dependencies are copied out so that they can still be asked for after
  // Unload has released the container.
  mByteSize = mData->bytes->size();
  mStreamed = mData->streamedScene();
  for (std::string_view d : mData->dependencies) mDependencies.emplace_back(d);
  const std::size_t n = mData->assets.size();
  mAssets.resize(n);
  mMaking.assign(n, 0);
  // Files each entry under up to three folded keys: "Assets/UI/Icon.PNG" goes under
  // "assets/ui/icon.png", "icon.png" and "icon". Entries may share a key, so each key holds a list
  // in stored order.
  for (std::size_t i = 0; i < n; ++i) {
    const std::string path = Folded(mData->assets[i].name);
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    mByPath[path].push_back(i);
    mByFile[file].push_back(i);
    // Only the last extension is cut, so "a.tar.gz" gives "a.tar". A name such as ".config" or one
    // without a dot gets no stem and is found by its file name.
    if (dot != std::string::npos && dot > 0) mByStem[file.substr(0, dot)].push_back(i);
  }
}

// Takes a bundle that was never unloaded out of the live count.
AssetBundle::~AssetBundle() { DropLive(); }

// Called from both Unload and the destructor; the flag makes sure the count drops once per bundle.
void AssetBundle::DropLive() {
  if (!mLive) return;
  mLive = false;
  gLive.fetch_sub(1, std::memory_order_relaxed);
}

// Table order sets the preference: path, file name, stem. An asset stored without a folder has the
// same path and file key, so the search through out keeps it from appearing twice. Gives nothing
// after Unload.
std::vector<std::size_t> AssetBundle::Match(std::string_view name) const {
  std::vector<std::size_t> out;
  if (!mData) return out;
  const std::string key = Folded(name);
  for (const auto* table : {&mByPath, &mByFile, &mByStem}) {
    auto it = table->find(key);
    if (it == table->end()) continue;
    for (std::size_t i : it->second)
      if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  }
  return out;
}

int AssetBundle::FindEntry(std::string_view name, const AssetType& type) const {
  for (std::size_t i : Match(name))
    if (type.kindMayBe(mData->assets[i].kind)) return static_cast<int>(i);
  return -1;
}

// A name that matches only scenes counts as not contained, in line with GetAllAssetNames.
bool AssetBundle::Contains(std::string_view name) const {
  for (std::size_t i : Match(name))
    if (mData->assets[i].kind != jet::AssetKind::Scene) return true;
  return false;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  if (!mData) return out;
  for (const auto& a : mData->assets)
    if (a.kind != jet::AssetKind::Scene) out.emplace_back(a.name);
  return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> out;
  if (!mData) return out;
  for (const auto& a : mData->assets)
    if (a.kind == jet::AssetKind::Scene) out.emplace_back(a.name);
  return out;
}

bool AssetBundle::isStreamedSceneAssetBundle() const { return mStreamed; }

// Gives the kept object if there is one. Otherwise it makes the asset, which can re-enter this
// method through links between assets, so the bundle's state may have changed by the time the
// maker returns.
std::shared_ptr<Object> AssetBundle::Make(std::size_t i, DecodedImage* decoded) {
  if (mAssets[i]) return mAssets[i];
  // Entry i is already being made further up the call stack: a link cycle. The inner request gets
  // null instead of recursing without end.
  if (mMaking[i]) return nullptr;
  // Holds the bundle until this method returns, even if its last other owner lets go during the
  // making.
  auto keep = std::static_pointer_cast<AssetBundle>(shared_from_this());
  auto data = mData;  // the parse stays alive while we make from it
  mMaking[i] = 1;
  std::shared_ptr<Object> made;
  try {
    made = AssetMaker(*this, *data).Make(i, decoded);
  } catch (...) {
    // Without this reset, a failed making would leave the entry marked, and later loads of it
    // would give null.
    mMaking[i] = 0;
    throw;
  }
  mMaking[i] = 0;
  // An unload during the making empties mAssets, so index i would be out of range. The object is
  // then returned but not kept.
  if (made && mData) mAssets[i] = made;
  return made;
}

// Logs an error only for an unloaded bundle; a name that matches nothing gives null quietly.
std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, const AssetType& type) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!mData) {
    Debug::LogError("AssetBundle '" + this->name() + "' was unloaded: no asset '" + std::string(name) + "'");
    return nullptr;
  }
  const int i = FindEntry(name, type);
  if (i < 0) return nullptr;
  auto made = Make(static_cast<std::size_t>(i));
  // The stored kind is only a first filter, so the finished object is tested too. One that fails
  // stays kept in the bundle for other loads.
  return made && type.is(*made) ? made : nullptr;
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(const AssetType& type) {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<std::shared_ptr<Object>> out;
  if (!mData) return out;
  // mData is tested again each round because making an asset may unload the bundle; the loop then
  // ends with what it has so far.
  for (std::size_t i = 0; i < mAssets.size() && mData; ++i) {
    if (!type.kindMayBe(mData->assets[i].kind)) continue;
    if (auto made = Make(i); made && type.is(*made)) out.push_back(std::move(made));
  }
  return out;
}

// A missing name or an unloaded bundle gives a request with no entries, which still completes,
// with a null asset.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name,
                                                                const AssetType& type) {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<std::size_t> entries;
  if (const int i = mData ? FindEntry(name, type) : -1; i >= 0)
    entries.push_back(static_cast<std::size_t>(i));
  return StartAssetRequest(std::move(entries), type);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(const AssetType& type) {
  ENGINE_ASSERT_MAIN_THREAD();
  std::vector<std::size_t> entries;
  if (mData)
    for (std::size_t i = 0; i < mData->assets.size(); ++i)
      if (type.kindMayBe(mData->assets[i].kind)) entries.push_back(i);
  return StartAssetRequest(std::move(entries), type);
}

// Decodes images on a worker, then makes the assets on the main thread. The request keeps a
// pointer to type, not a copy, so the AssetType must outlive the request.
std::shared_ptr<AssetBundleRequest> AssetBundle::StartAssetRequest(std::vector<std::size_t> entries,
                                                                   const AssetType& type) {
  std::shared_ptr<AssetBundleRequest> request(new AssetBundleRequest());
  struct Job {
    std::shared_ptr<const jet::BundleData> data;
    std::vector<std::size_t> entries;
    std::vector<char> decode;                         // by position in entries
    std::vector<std::optional<DecodedImage>> images;  // by position in entries
    std::shared_ptr<std::atomic<float>> progress;
    std::size_t next = 0;  // the next entry to make on the main thread
  };
  auto job = std::make_shared<Job>();
  job->data = mData;
  job->entries = std::move(entries);
  job->progress = request->mProgress;
  // Assets already made need no pixels: for entries 4 and 7 with 4 made, decode holds 0 and 1.
  for (std::size_t i : job->entries) job->decode.push_back(mAssets[i] ? 0 : 1);
  // The main-thread half makes the assets, as many as the frame's budget allows, and hands the
  // rest to the next frame.
  struct Finish {
    std::shared_ptr<Job> job;
    std::shared_ptr<AssetBundleRequest> request;
    // Weak, so a pending request does not keep the bundle alive.
    std::weak_ptr<AssetBundle> weak;
    const AssetType* wanted;
    void operator()() {
      // A request that nobody holds or waits for is dropped, but only before its first entry.
      if (job->next == 0 && request.use_count() == 1 && !request->hasCompletedHandlers()) return;
      auto bundle = weak.lock();
      const std::size_t first = job->next;
      for (; job->next < job->entries.size(); ++job->next) {
        // An unloaded bundle's work is dropped: the request ends without the rest.
        if (!bundle || !bundle->mData || bundle->mData != job->data) break;
        // The budget is not asked for the first entry of a call, so each call makes progress even
        // in a busy frame. The copy passed on shares the Job, so next carries the position over:
        // stopping at entry 3 resumes at 3.
        if (job->next > first && !LoadWorkers::FrameBudgetLeft()) {
          LoadWorkers::Continue(*this);
          return;
        }
        const std::size_t k = job->next;
        DecodedImage* pixels = job->images[k] ? &*job->images[k] : nullptr;
        auto made = bundle->Make(job->entries[k], pixels);
        // Frees the pixels at once rather than when the whole job ends, which matters when many
        // images are loaded together.
        job->images[k].reset();
        if (made && wanted->is(*made)) request->mAssets.push_back(std::move(made));
      }
      // Also reached when the bundle was unloaded midway; allAssets then holds those made before.
      request->Complete();
    }
  };
  LoadWorkers::Post(
      [job] {
        // The worker uses only the job, whose own reference keeps the container alive if the
        // bundle is unloaded meanwhile.
        const std::size_t n = job->entries.size();
        job->images.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
          if (job->decode[k]) job->images[k] = AssetMaker::Decode(job->data->assets[job->entries[k]]);
          // Decoding covers the first 0.9 of the progress: after 2 of 4 entries it stands at 0.45.
          job->progress->store(0.9f * static_cast<float>(k + 1) / static_cast<float>(n),
                               std::memory_order_relaxed);
        }
      },
      Finish{job, request, std::static_pointer_cast<AssetBundle>(shared_from_this()), &type});
  return request;
}

// A second call does nothing. The bundle is marked destroyed and its members emptied before any
// object is destroyed, so code that runs during the destruction already sees an unloaded bundle.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (IsDestroyed()) return;
  // Destroying the objects may release the last outside reference to this bundle; this one holds
  // it to the end.
  auto keep = shared_from_this();
  MarkDestroyed();
  auto made = std::move(mMade);
  mMade.clear();
  auto assets = std::move(mAssets);
  mAssets.clear();
  // Jobs under way hold their own reference and notice the unload by comparing it with mData.
  mData.reset();
  DropLive();
  if (unloadAllLoadedObjects) {
    // The references are weak, so objects already gone are skipped.
    for (const auto& w : made)
      if (auto o = w.lock()) DestroyImmediate(o.get());
  } else {
    // What it made stays loaded until the release of unused assets.
    Resources::Keep(std::move(assets));
  }
}

std::size_t AssetBundle::LiveCount() { return gLive.load(std::memory_order_relaxed); }

}  // namespace engine
