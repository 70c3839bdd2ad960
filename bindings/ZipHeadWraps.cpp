/*
 * Exposes the zip library, the local head-image cache and the head-image component to scripts,
 * mostly through adapters that check what a script passes in. Output folders and archives go
 * through the path guard first, missing components are dropped before they reach the cache, and an
 * archive handle works only while its update callback runs. The cache's internal tables appear as
 * lists of keys, and the setters for the loader table, the queues and the null-address dictionary
 * accept only nil or an empty list. The upload callback is stored twice, as a native function for
 * the workers and as the script's own object for the getter.
 */
#include "bindings/ZipHeadWraps.h"

#include <map>
#include <stdexcept>

#include "bindings/CoreWraps.h"

#include "core/script/ScriptClass.h"
#include "core/script/SystemDelegates.h"
#include "core/thread/XThreadEvent.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "pak/XLocalAssetManager.h"
#include "pak/XZipLib.h"
#include "ui/XUIImgHeadLocal.h"

using script::Ctor;
using script::LuaFunctionPtr;

namespace bindings {

namespace {

using Opt = std::optional<std::string>;
using Names = std::vector<std::string>;

// Every folder or archive a script makes these classes write is held to the writable folders
// fixed at start-up, whatever path a (downloaded) script hands in.
bool Guard(const char* who, const std::string& path) { return XPathGuard::Check(who, path).has_value(); }
// A filter list the script leaves out (nil) filters nothing.
XOptStringList Filter(const Names& names) {
  // An empty list and an omitted one end up the same here. This matters most for the target lists:
  // the library receives no filter at all, not a filter with nothing in it.
  if (names.empty()) return std::nullopt;
  return names;
}

// ---- XZipLib
using Z = XZipLib;

// Guards the archive to be written; the source folder is only read and is passed on as given. A
// refused path ends the expression early, so the script gets false and the library is not called.
bool ZipEncode(const std::string& inDir, const std::string& outZip, bool storedOnly, const Names& ignoreDirs,
               const Names& ignoreDirLikes, const Names& targetDirs) {
  return Guard("XZipLib", outZip) && Z::Zip_Encode(inDir, outZip, storedOnly, Filter(ignoreDirs),
                                                   Filter(ignoreDirLikes), Filter(targetDirs));
}
// Here the output is the folder, so outRoot is the path that gets checked, not the archive being
// read.
bool ZipDecode(const std::string& inZip, const std::string& outRoot, const Names& ignoreDirs,
               const Names& ignoreDirLikes, const Names& targetDirs, const Names& targetFile) {
  return Guard("XZipLib", outRoot) &&
         Z::Zip_Decode(inZip, outRoot, Filter(ignoreDirs), Filter(ignoreDirLikes), Filter(targetDirs),
                       Filter(targetFile));
}
// When the destination is refused the script's function is not handed on, so the false return is
// the only sign of it. The fixed nullptr fills a parameter that scripts are not offered.
bool DoUnzip(const std::string& zipPath, const std::string& srcPath, const std::string& destPath,
             LuaFunctionPtr luaFunc) {
  if (!Guard("XZipLib", destPath)) return false;
  return Z::DoUnzipApkAssets(zipPath, srcPath, destPath, nullptr, std::move(luaFunc));
}
// Does the same for a library object the script holds, running on that instance where DoUnzip uses
// the static function.
bool Unzip(Z& z, const std::string& zipPath, const std::string& srcPath, const std::string& destPath,
           LuaFunctionPtr luaFunc) {
  if (!Guard("XZipLib", destPath)) return false;
  return z.UnzipApkAssets(zipPath, srcPath, destPath, nullptr, std::move(luaFunc));
}

// The change runs the script's callback with a reference to the open archive, which is cut off
// before the archive is committed, so a script that keeps it reaches nothing.
bool ZipUpdate(const std::string& inZipPath, script::Callback<ZipDelegate::ZipFileOnUpdate> onUpdate) {
  // The archive is both input and output of an update, so its own path is what must lie in a
  // writable folder.
  if (!Guard("XZipLib", inZipPath)) return false;
  // The callback is captured by reference, which relies on Zip_Update calling the function before
  // it returns and not keeping it.
  return Z::Zip_Update(inZipPath, [&onUpdate](zip_t* zipFile) {
    // The handle is shared, so a script that stores it holds this same object and sees its pointer
    // go null later.
    auto ref = std::make_shared<ZipArchiveRef>();
    ref->zip = zipFile;
    // A destructor does the cutting off so that it also happens when the script's callback throws.
    // It is declared after the handle and so runs while the handle still exists.
    struct CutOff {
      std::shared_ptr<ZipArchiveRef>& r;
      ~CutOff() { r->zip = nullptr; }
    } cut{ref};
    // Without a callback the update runs with nothing added by the script.
    if (onUpdate) (*onUpdate)(ref);
  });
}
// Both a missing handle and one kept after its update has ended are refused, the second because
// CutOff has set its pointer to null. Either way the script gets a log entry and false.
bool ZipAddFile(const std::shared_ptr<ZipArchiveRef>& zipFile, const std::string& filePath,
                const std::string& fileEntry, bool storedOnly) {
  if (!zipFile || !zipFile->zip) {
    XLog::LogError("XZipLib.Zip_AddFile | the archive is not open for a change | ", fileEntry);
    return false;
  }
  return Z::Zip_AddFile(zipFile->zip, filePath, fileEntry, storedOnly);
}

// ---- XLocalAssetManager. The cache's component arguments are the scripts' head-image
// component handles: a dead or missing component is refused here, never handed on.
using M = XLocalAssetManager;
using H = XUIImgHeadLocal;

// The folder is checked first, so false means either a refused path or a failed load.
bool LoadAll(M& m, const std::string& dirPath) {
  return Guard("XLocalAssetManager", dirPath) && m.LoadAllLocalAssets_HeadLocal(dirPath);
}
void AgentRequest(M& m, H* agent) {
  if (agent) m.OnAgentRequestAsset_HeadLocal(agent);
}
// A missing component gives false, which a script cannot tell apart from a false returned by the
// cache itself.
bool AgentInsert(M& m, H* agent) { return agent && m.OnAgentInsert_HeadLocal(agent); }
void AgentRemove(M& m, H* agent) {
  if (agent) m.OnAgentRemove_HeadLocal(agent);
}
// The script passes the key before the component, and the component is tested before the cache
// sees either.
bool InsertWaitDown(M& m, const std::string& key, H* agent) {
  return agent && m.InsertWaitDown_HeadLocal(key, agent);
}
void InsertNullUrl(M& m, H* agent) {
  if (agent) m.InsertNullUrl(agent);
}
void RemoveNullUrl(M& m, H* agent) {
  if (agent) m.RemoveNullUrl(agent);
}
Names NullUrlKeys(M& m) { return m.GetNullUrlKeyList(); }
// Scripts supply only their Lua function; the second receiver is fixed to null.
void SetUploadEnd(M& m, LuaFunctionPtr luaFunc) { m.SetUploadEndFunction(std::move(luaFunc), nullptr); }
// Picture bytes travel as a script string with their exact bytes; none gives nil.
Opt ImageByte(M& m, const std::string& dataPath) {
  // An absent picture and an empty one stay distinct: the first becomes nil, the second a string
  // of length zero.
  auto bytes = m.getImageByte(dataPath);
  if (!bytes) return std::nullopt;
  // Built from a range and not from a C string, so zero bytes survive. The bytes 41 00 42 in hex
  // give a string of length 3.
  return std::string(bytes->begin(), bytes->end());
}
// Returns a list built on the spot, holding the keys without their loaders. Changing that list in
// a script does not change the cache.
Names WaitDownKeys(M* m) {
  Names keys;
  for (const auto& [key, loader] : m->headLocal_waitDownLoaders) keys.push_back(key);
  return keys;
}
std::vector<std::string> NullUrlKeyList(M* m) { return m->headLocals_NullUrlKeyList; }

// The cache's own tables as the scripts see them: the keys they hold. Scripts replace the key list
// and may empty the others; a table a script could fill with requests or components of its own
// making would bypass the cache's checks (and its queues are shared with the workers).
[[noreturn]] void OnlyEmptied(const char* name) {
  // Throws in place of returning, so the setters that call it stop before they touch their table.
  // The name passed in tells the script author which entry was assigned.
  throw std::runtime_error(std::string("XLocalAssetManager.") + name + " can only be emptied by scripts");
}
// Nil and an empty list both clear the loaders. A list such as {"a"} throws first, and the loaders
// stay as they were.
void SetWaitDownKeys(M* m, const std::optional<Names>& keys) {
  if (keys && !keys->empty()) OnlyEmptied("headLocal_waitDownLoaders");
  m->headLocal_waitDownLoaders.clear();
}
// This list may be replaced freely, unlike the tables around it; nil is stored as an empty list.
void SetNullUrlKeyList(M* m, const std::optional<Names>& keys) {
  m->headLocals_NullUrlKeyList = keys.value_or(Names{});
}
// Nil tells the script that the queue does not exist, while an existing queue without entries
// gives an empty list.
std::optional<Names> QueueKeys(const std::unique_ptr<XLocalHeadQueue>& queue) {
  if (!queue) return std::nullopt;
  return queue->Keys();
}
// The list is tested before the queue, so a filled list is an error even when there is no queue.
// The queue object is emptied and kept, not replaced, so pointers to it held elsewhere stay valid.
void ClearQueue(const std::unique_ptr<XLocalHeadQueue>& queue, const std::optional<Names>& keys,
                const char* name) {
  if (keys && !keys->empty()) OnlyEmptied(name);
  if (queue) queue->Clear();
}
std::optional<Names> WaitDownQueue(M* m) { return QueueKeys(m->headLocal_waitDownQueue); }
// The name is passed along only for the error text and should match the name registered for this
// entry.
void SetWaitDownQueue(M* m, const std::optional<Names>& keys) {
  ClearQueue(m->headLocal_waitDownQueue, keys, "headLocal_waitDownQueue");
}
std::optional<Names> WaitUpQueue(M* m) { return QueueKeys(m->headLocal_waitUpQueue); }
void SetWaitUpQueue(M* m, const std::optional<Names>& keys) {
  ClearQueue(m->headLocal_waitUpQueue, keys, "headLocal_waitUpQueue");
}
// Only the keys are copied out; the components waiting under each key are not shown to the script.
Names NullUrlDicKeys(M* m) {
  Names keys;
  for (const auto& [key, agents] : m->headLocals_NullUrlDic) keys.push_back(key);
  return keys;
}
// Emptying drops the waiting components along with their keys, and a filled list throws before
// that happens.
void SetNullUrlDic(M* m, const std::optional<Names>& keys) {
  if (keys && !keys->empty()) OnlyEmptied("headLocals_NullUrlDic");
  m->headLocals_NullUrlDic.clear();
}

// The upload receiver: the script's callback as the native one, set under the cache's lock (the
// workers read it when they post). The scripts' own callback object is kept for the getter.
std::map<std::weak_ptr<XThreadObj>, OpRetDelegate::OpCallback::Ptr, std::owner_less<>>& UpEndCallbacks() {
  // Keyed by weak pointers, so an entry does not keep its cache alive. owner_less compares
  // ownership and not the address, which keeps the order of the map stable even after a cache has
  // been destroyed.
  static std::map<std::weak_ptr<XThreadObj>, OpRetDelegate::OpCallback::Ptr, std::owner_less<>> callbacks;
  return callbacks;
}
// Returns the very object the script assigned, or null when none is recorded for this cache. The
// native function built from it could not be turned back into that object.
OpRetDelegate::OpCallback::Ptr GetUpEnd(M* m) {
  auto it = UpEndCallbacks().find(m->weak_from_this());
  return it == UpEndCallbacks().end() ? nullptr : it->second;
}
void SetUpEnd(M* m, script::Callback<OpRetDelegate::OpCallback> cb) {
  // Entries of destroyed caches are dropped here, on the next assignment to any cache, because
  // nothing removes them when a cache goes away.
  std::erase_if(UpEndCallbacks(), [](const auto& entry) { return entry.first.expired(); });
  // Stays empty when the script assigns nil, and storing the empty function below is what removes
  // the receiver.
  XOpRet::OpCallback native;
  // The native function holds its own copy of the callback pointer, so the script's callback lives
  // as long as the cache may call it.
  if (cb)
    native = [cb](int32_t ret, const std::string& result, float rate, const std::string& target) {
      (*cb)(ret, result, rate, target);
    };
  {
    // The lock covers just the swap. The function is built beforehand, which keeps the time that
    // workers may have to wait short.
    std::lock_guard lock(m->OwnerLock());
    m->upEndCsFunc = std::move(native);
  }
  // Keeps the getter in step with the native receiver: a callback is recorded, and nil removes the
  // entry so that GetUpEnd returns null again. This map is used only by the functions here, not by
  // the workers, and so is updated outside the cache's lock.
  if (cb)
    UpEndCallbacks()[m->weak_from_this()] = cb;
  else
    UpEndCallbacks().erase(m->weak_from_this());
}

// ---- XUIImgHeadLocal: the key, address and time stamp live in the component's cache face.
std::string GetKey(H* h) { return h->agentKey; }
// Stores the key and nothing more; no request for a picture is started by the assignment.
void SetKey(H* h, const std::string& v) { h->agentKey = v; }
int64_t GetUptime(H* h) { return h->headUptime; }
// The stamp is written as a 64-bit value, just as the getter returns it.
void SetUptime(H* h, int64_t v) { h->headUptime = v; }
std::string GetUrl(H* h) { return h->headUrl; }
void SetUrl(H* h, const std::string& v) { h->headUrl = v; }
// Called through the component handle, since scripts hold the component and not its cache face.
bool ValidKey(H& h) { return h.IsValidHeadKey(); }
bool ValidRequest(H& h) { return h.IsValidHeadRequest(); }
void BindDefault(H& h, script::Callback<script::sys::Action> action) {
  // Nil has to be handled apart: a lambda wrapped around a null callback would itself count as a
  // set action and would dereference null when run.
  if (!action) {
    h.BindingDefaultAction(nullptr);
    return;
  }
  // The callback is captured by value, so it stays alive for as long as the component keeps the
  // action.
  h.BindingDefaultAction([action] { (*action)(); });
}

}  // namespace

// The packing, unpacking and changing functions are registered through the adapters above.
// Pointing one of these entries straight at the library would bypass the path check or, for
// Zip_AddFile, the check for an open archive.
void Wrap_XZipLib(script::Registrar& r) {
  r.BeginClass<Z, XThreadObj>("XZipLib")
      .Func<&Z::Destroy>("Destroy")
      .Func<&Unzip>("UnzipApkAssets")
      .Func<&Z::OnThreadEvent>("OnThreadEvent")
      .Func<&ZipEncode>("Zip_Encode")
      .Func<&ZipDecode>("Zip_Decode")
      .Func<&ZipUpdate>("Zip_Update")
      .Func<&ZipAddFile>("Zip_AddFile")
      .Func<&DoUnzip>("DoUnzipApkAssets")
      .New<Ctor<>>()
      .Var<&Z::UnzipCacheExt>("UnzipCacheExt")
      .ReadOnly<&Z::UnzipInstance>("UnzipInstance")
      .Delegate<ZipDelegate::ZipFileOnUpdate>("ZipFileOnUpdate")
      .End();
}

// Registered without constructor or members, so a script can only receive a handle in its update
// callback and pass it on to Zip_AddFile. The type must still be registered for the handle to
// cross into scripts.
void Wrap_ZipArchive(script::Registrar& r) { r.BeginClass<ZipArchiveRef>("ZipArchive").End(); }

void Wrap_XLocalAssetConst(script::Registrar& r) {
  // The tag is bound with Var and not with Const, so scripts are able to assign it.
  r.BeginClass<XLocalAssetConst>("XLocalAssetConst")
      .New<Ctor<>>()
      .Var<&XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD>("XLOCAL_ASSET_TAG_HEAD")
      .End();
}

// Entries that take a component, a folder to load or raw picture bytes use the adapters, and the
// rest call the cache directly. The adapters must remain in place where they are used, as they
// keep null components from reaching the cache. The script names are those of the cache's own
// functions, so scripts do not notice which route an entry takes.
void Wrap_XLocalAssetManager(script::Registrar& r) {
  r.BeginClass<M, XThreadObj>("XLocalAssetManager")
      .Func<&M::Destroy>("Destroy")
      .Func<&M::ClearDownThreads>("ClearDownThreads")
      .Func<&M::ClearUpThreads>("ClearUpThreads")
      .Func<&LoadAll>("LoadAllLocalAssets_HeadLocal")
      .Func<&M::ClearLocalAsset_HeadLocal>("ClearLocalAsset_HeadLocal")
      .Func<&M::DeleteLocalAsset_HeadLocal>("DeleteLocalAsset_HeadLocal")
      .Func<&M::AppendLocalAsset_HeadLocal>("AppendLocalAsset_HeadLocal")
      .Func<&M::FindLocalAsset_HeadLocal>("FindLocalAsset_HeadLocal")
      .Func<&M::NameOfLocalAsset_HeadLocal>("NameOfLocalAsset_HeadLocal")
      .Func<&M::PathOfLocalAsset_HeadLocal>("PathOfLocalAsset_HeadLocal")
      .Func<&AgentRemove>("OnAgentRemove_HeadLocal")
      .Func<&AgentInsert>("OnAgentInsert_HeadLocal")
      .Func<&AgentRequest>("OnAgentRequestAsset_HeadLocal")
      .Func<&InsertNullUrl>("InsertNullUrl")
      .Func<&RemoveNullUrl>("RemoveNullUrl")
      .Func<&NullUrlKeys>("GetNullUrlKeyList")
      .Func<&M::ResetNullUrlList>("ResetNullUrlList")
      .Func<&SetUploadEnd>("SetUploadEndFunction")
      .Func<&M::StartUploadByThread_HeadLocal>("StartUploadByThread_HeadLocal")
      .Func<&ImageByte>("getImageByte")
      .Func<&InsertWaitDown>("InsertWaitDown_HeadLocal")
      .Func<&M::RemoveWaitLoader_HeadLocal>("RemoveWaitLoader_HeadLocal")
      .Func<&M::FindWaitLoader_HeadLocal>("FindWaitLoader_HeadLocal")
      .Func<&M::SetThreadMgrInfo>("SetThreadMgrInfo")
      .Func<&M::StartDownThreads>("StartDownThreads")
      .Func<&M::StartUpThreads>("StartUpThreads")
      .Func<&M::StopDownThreads>("StopDownThreads")
      .Func<&M::StopUpThreads>("StopUpThreads")
      .Func<&M::PauseDownThreads>("PauseDownThreads")
      .Func<&M::PauseUpThreads>("PauseUpThreads")
      .Func<&M::FromDownThreadError>("FromDownThreadError")
      .Func<&M::FromUpThreadError>("FromUpThreadError")
      .Func<&M::FromDownThreadExit>("FromDownThreadExit")
      .Func<&M::FromUpThreadExit>("FromUpThreadExit")
      .Func<&M::FromDownThreadDownOk>("FromDownThreadDownOk")
      .Func<&M::FromDownThreadDownCancel>("FromDownThreadDownCancel")
      .Func<&M::FromUpThreadUpOk>("FromUpThreadUpOk")
      .Func<&M::FromUpThreadUpCancel>("FromUpThreadUpCancel")
      .Func<&M::OnThreadEvent>("OnThreadEvent")
      .Func<&M::DestroyInstance>("DestroyInstance")
      .Func<&M::DelInstance>("DelInstance")
      .Func<&M::GetInstance>("GetInstance")
      .New<Ctor<>>()
      .Var<&M::mgrTag>("mgrTag")
      .Var<&M::threadStepTime>("threadStepTime")
      .Var<&M::threadIdleExitTime>("threadIdleExitTime")
      .Var<&M::threadRetryMax>("threadRetryMax")
      .Var<&M::threadCount>("threadCount")
      .Var<&M::threadMgrTest>("threadMgrTest")
      .Var<&M::threadErrorMax>("threadErrorMax")
      .Var<&M::threadMgrPause>("threadMgrPause")
      // the queues and dictionaries are the cache's own and guarded by its locks: scripts read
      // their keys, never replace them
      .Var<&GetUpEnd, &SetUpEnd>("upEndCsFunc")
      .Var<&WaitDownKeys, &SetWaitDownKeys>("headLocal_waitDownLoaders")
      .Var<&WaitDownQueue, &SetWaitDownQueue>("headLocal_waitDownQueue")
      .Var<&WaitUpQueue, &SetWaitUpQueue>("headLocal_waitUpQueue")
      .Var<&NullUrlDicKeys, &SetNullUrlDic>("headLocals_NullUrlDic")
      .Var<&NullUrlKeyList, &SetNullUrlKeyList>("headLocals_NullUrlKeyList")
      .End();
}

// Key, time stamp and address are read and written through the small functions above, the image
// fields directly. The name rawImgCS is read-only, while _rawImgCS is bound as a writable entry of
// its own.
void Wrap_XUIImgHeadLocal(script::Registrar& r) {
  r.BeginClass<H, engine::MonoBehaviour>("XUIImgHeadLocal")
      .Func<&H::OnHeadLoadedFromMgr>("OnHeadLoadedFromMgr")
      .Func<&ValidKey>("IsValidHeadKey")
      .Func<&ValidRequest>("IsValidHeadRequest")
      .Func<&H::IsSameTexture>("IsSameTexture")
      .Func<&H::RequestHeadTexByMgr>("RequestHeadTexByMgr")
      .Func<&BindDefault>("BindingDefaultAction")
      .Func<&H::SetDefaultImg>("SetDefaultImg")
      .Func<&H::MarkIsNeedUpdate>("MarkIsNeedUpdate")
      .Func<&H::ResetValue>("ResetValue")
      .Func<&H::SetRectMask>("SetRectMask")
      .Var<&GetKey, &SetKey>("agentKey")
      .Var<&GetUptime, &SetUptime>("headUptime")
      .Var<&GetUrl, &SetUrl>("headUrl")
      .Var<&H::anchMin>("anchMin")
      .Var<&H::anchMax>("anchMax")
      .Var<&H::imagePath>("imagePath")
      .Var<&H::imageTex>("imageTex")
      .Var<&H::imageSpr>("imageSpr")
      .Var<&H::imageCs>("imageCs")
      .Var<&H::rawImgObj>("rawImgObj")
      .Var<&H::_rawImgCS>("_rawImgCS")
      .ReadOnly<&H::rawImgCS>("rawImgCS")
      .End();
}

}  // namespace bindings
