#include "bindings/PakUpdateWraps.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/script/ScriptClass.h"
#include "pak/XUpdateInterface.h"
#include "pak/XUpdateManager.h"

using script::Callback;
using script::Ctor;
using script::LuaFunctionPtr;
using script::Overload;

namespace bindings {

namespace {

// A list as a script reads and writes it: a copy of its contents as an array object, or nil
// while the list does not exist (before InitStart, after the manager is removed). The lists
// that the download threads share are never handed out themselves.
template <class E>
using ListView = std::optional<std::vector<E>>;

using U = XUpdateInterface;
// A count, limit or loop flag the script leaves out is 0, 0 and false.
void Boot2(const std::string& u, LuaFunctionPtr f) { U::BootUpdateDownload(u, std::move(f)); }
void Boot3(const std::string& u, LuaFunctionPtr f, int32_t n) { U::BootUpdateDownload(u, std::move(f), n); }
void Boot4(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e) {
  U::BootUpdateDownload(u, std::move(f), n, e);
}
void Boot5(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e, bool l) {
  U::BootUpdateDownload(u, std::move(f), n, e, l);
}
void Silent2(const std::string& u, LuaFunctionPtr f) { U::SilentUpdateDownload(u, std::move(f)); }
void Silent3(const std::string& u, LuaFunctionPtr f, int32_t n) {
  U::SilentUpdateDownload(u, std::move(f), n);
}
void Silent4(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e) {
  U::SilentUpdateDownload(u, std::move(f), n, e);
}
void Silent5(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e, bool l) {
  U::SilentUpdateDownload(u, std::move(f), n, e, l);
}

using M = XUpdateManager;
void CheckVersion(M* m, const std::optional<std::string>& os, const std::string& url, LuaFunctionPtr f) {
  if (m) m->BootUpdateCheckPakVersion(os, url, std::move(f), nullptr);
}
void CheckIndex(M* m, const std::string& url, const std::optional<std::string>& tag, LuaFunctionPtr f) {
  if (m) m->BootUpdateCheckPakIndex(url, tag, std::move(f), nullptr);
}
void MBoot(M*, const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e, bool l) {
  M::BootUpdateDownload(u, std::move(f), n, e, nullptr, l);
}
void MSilent(M*, const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e, bool l) {
  M::SilentUpdateDownload(u, std::move(f), n, e, nullptr, l);
}
void MSwitch(M*, const std::shared_ptr<XPakFile>& p) { M::SwitchWorkPakFile(p); }
void MPause(M*, bool p) { M::UpdateDownPause(p); }
void MPauseSwitch(M*) { M::UpdateDownPauseSwitch(); }
bool MSame(M*) { return M::IsLocalPakFilesSameWithApp(); }
void MDelete(M*) { M::DeleteLocalPakFile(); }
void MCompare(M* m, const std::string& a, const std::string& b) {
  if (m) m->TestComparePak(a, b);
}
void MPlatform(M* m, LuaFunctionPtr f) {
  if (m) m->RequestPlatformUrlGetInfo(std::move(f), nullptr);
}
M* Instance() { return M::Instance(); }

// ---- InitLoad and the checks' callback ------------------------------------------------------
void MInitLoad(M* m, Callback<ManagerDelegate::ManagerInitDone> cb) {
  if (!m) return;
  m->InitLoad([cb](int ret) {
    if (cb) (*cb)(ret);
  });
}
XUpdateManager::UpdateCallback UpdateFn(const Callback<UpdateDelegate::UpdateCallback>& cb) {
  if (!cb) return {};
  return [cb](int32_t ret, const std::string& result, float progress) { (*cb)(ret, result, progress); };
}
void CheckVersion4(M* m, const std::optional<std::string>& os, const std::string& url, LuaFunctionPtr f,
                   Callback<UpdateDelegate::UpdateCallback> cb) {
  if (m) m->BootUpdateCheckPakVersion(os, url, std::move(f), UpdateFn(cb));
}
void CheckIndex4(M* m, const std::string& url, const std::optional<std::string>& tag, LuaFunctionPtr f,
                 Callback<UpdateDelegate::UpdateCallback> cb) {
  if (m) m->BootUpdateCheckPakIndex(url, tag, std::move(f), UpdateFn(cb));
}

// ---- class-wide variables -------------------------------------------------------------------
// The version records are main-thread objects that live as long as the process: a script handle
// refers to the manager's own record without owning it, so a field written through it reaches
// the manager; assigning the variable copies the given record in.
template <auto* P>
auto StaticRef() {
  using T = std::remove_pointer_t<decltype(P)>;
  return std::shared_ptr<T>(std::shared_ptr<T>(), P);
}
template <auto* P>
void StaticAssign(std::remove_pointer_t<decltype(P)> v) {
  *P = std::move(v);
}

// The empty answer of GetBootUpdateDelBundleNames: it reads as an empty array and takes nothing
// but an empty one.
std::vector<std::string> GetEmptyStringArray() { return M::EmptyStringArray; }
void SetEmptyStringArray(const ListView<std::string>& v) {
  if (v && !v->empty()) throw std::runtime_error("XUpdateManager.EmptyStringArray holds no names");
}

// The local block index and the downloader are worked on by the download threads and have no
// script class: a script sees an opaque value (nil while there is none). Writing back the value
// already held changes nothing; any other would cut the manager off from the threads' objects,
// so it is refused.
template <auto* P>
auto GetShared() {
  return *P;
}
template <auto* P>
void KeepShared(const std::remove_cvref_t<decltype(*P)>& v, const char* name) {
  if (v != *P)
    throw std::runtime_error(std::string("XUpdateManager.") + name +
                             " is shared with the download threads and cannot be replaced");
}
void SetLocalPakIndexFile(std::shared_ptr<XPakLocalIndexFile> v) {
  KeepShared<&M::LocalPakIndexFile>(v, "LocalPakIndexFile");
}
void SetUpdateDownloader(std::shared_ptr<XUpdateDownloader> v) {
  KeepShared<&M::UpdateDownloader>(v, "UpdateDownloader");
}

// While a download runs its threads take records (and priority names) from these lists and put
// unfinished records back: a script's copy written back then would drop what a thread put back
// in between, so such writes wait until the downloader is idle.
void RefuseWhileDownloading(const char* name) {
  auto d = M::UpdateDownloader;
  if (d && d->GetStatus() != XUpdateDownStatus::Idle)
    throw std::runtime_error(std::string("XUpdateManager.") + name +
                             " cannot be written while a download runs");
}

// The shared lists read as copies of their contents taken under their locks; a script can hand
// such a copy back (or a table), and the contents are replaced in one step under the lock,
// keeping the list object that the download threads hold. Nil empties the list.
template <auto* P>
auto GetListCopy() -> ListView<typename decltype((*P)->Snapshot())::value_type> {
  if (auto l = *P) return l->Snapshot();
  return std::nullopt;
}
template <class List, class E>
void ReplaceList(const std::shared_ptr<List>& l, const ListView<E>& v, const char* name) {
  RefuseWhileDownloading(name);
  if (l) l->Replace(v.value_or(std::vector<E>()));
}

// The force list goes through the manager's own add and clear instead (empty names are skipped,
// and names given before InitStart are kept as the manager keeps them).
void SetForceList(const ListView<std::string>& v) {
  M::ClearBootUpdateForceBundleName();
  if (v)
    for (const std::string& name : *v) M::AddBootUpdateForceBundleName(name);
}
void SetPriorityList(const ListView<std::string>& v) {
  ReplaceList(M::SilentUpdatePriorityBundleList, v, "SilentUpdatePriorityBundleList");
}
using IndexPtr = std::shared_ptr<XPakIndex>;
void SetBootList(const ListView<IndexPtr>& v) {
  ReplaceList(M::BootUpdateBundleList, v, "BootUpdateBundleList");
}
void SetSilentList(const ListView<IndexPtr>& v) {
  ReplaceList(M::SilentUpdateBundleList, v, "SilentUpdateBundleList");
}
void SetLoadingList(const ListView<IndexPtr>& v) {
  ReplaceList(M::UpdateLoadingList, v, "UpdateLoadingList");
}

// The delete list is the main thread's alone; missing records are left out.
using LocalPtr = std::shared_ptr<XPakLocalIndex>;
ListView<LocalPtr> GetDelBundles() { return {M::BootUpdateDelBundles}; }
void SetDelBundles(const ListView<LocalPtr>& v) {
  std::vector<LocalPtr> next;
  if (v)
    for (const LocalPtr& l : *v)
      if (l) next.push_back(l);
  M::BootUpdateDelBundles = std::move(next);
}

}  // namespace

void Wrap_XUpdateInterface(script::Registrar& r) {
  r.BeginClass<U>("XUpdateInterface")
      .New<Ctor<>>()
      .Func<&U::DoSwitchWorkPakFile>("DoSwitchWorkPakFile")
      .Func<&U::IsLocalPakFilesSameWithApp>("IsLocalPakFilesSameWithApp")
      .Func<&U::DoDeleteLocalPakFile>("DoDeleteLocalPakFile")
      .Func<&U::DoUnzipApkAssets>("DoUnzipApkAssets")
      .Func<&U::BootUpdateCheckPakVersion>("BootUpdateCheckPakVersion")
      .Func<&U::BootUpdateCheckPakIndex>("BootUpdateCheckPakIndex")
      .Func<&Boot2, &Boot3, &Boot4, &Boot5>("BootUpdateDownload")
      .Func<&Silent2, &Silent3, &Silent4, &Silent5>("SilentUpdateDownload")
      .Func<&U::UpdateDownPauseSwitch>("UpdateDownPauseSwitch")
      .Func<&U::UpdateDownPause>("UpdateDownPause")
      .Func<&U::TestComparePak>("TestComparePak")
      .Func<&U::TestSilentUpdate>("TestSilentUpdate")
      .End();
}

void Wrap_XUpdateManager(script::Registrar& r) {
  r.BeginClass<M, engine::MonoBehaviour>("XUpdateManager")
      .Func<&MInitLoad>("InitLoad")
      .Func<&M::InitStart>("InitStart")
      .Func<&MSwitch>("SwitchWorkPakFile")
      .Func<&MSame>("IsLocalPakFilesSameWithApp")
      .Func<&MDelete>("DeleteLocalPakFile")
      .Func<&MBoot>("BootUpdateDownload")
      .Func<&MSilent>("SilentUpdateDownload")
      .Func<&MPauseSwitch>("UpdateDownPauseSwitch")
      .Func<&MPause>("UpdateDownPause")
      .Func<&MCompare>("TestComparePak")
      .Func<&MPlatform>("RequestPlatformUrlGetInfo")
      .Func<&CheckVersion, &CheckVersion4>("BootUpdateCheckPakVersion")
      .Func<&CheckIndex, &CheckIndex4>("BootUpdateCheckPakIndex")
      .Func<&M::ClearLocalUpdateDir>("ClearLocalUpdateDir")
      .Func<&M::IsValidResModeToUpdate>("IsValidResModeToUpdate")
      .Func<&M::ClearBootUpdateForceBundleName>("ClearBootUpdateForceBundleName")
      .Func<&M::AddBootUpdateForceBundleName>("AddBootUpdateForceBundleName")
      .Func<&M::GetBootUpdateDelBundlesCount>("GetBootUpdateDelBundlesCount")
      .Func<&M::GetBootUpdateDelBundleNames>("GetBootUpdateDelBundleNames")
      .Func<&M::GetSilentUpdateLength>("GetSilentUpdateLength")
      .Func<&M::GetSilentUpdateTotalSize>("GetSilentUpdateTotalSize")
      .Func<&M::SilentUpdatePriorityAdd>("SilentUpdatePriorityAdd")
      // static read-write on the class table
      .Var<&GetEmptyStringArray, &SetEmptyStringArray>("EmptyStringArray")
      .Var<&StaticRef<&M::AppVersion>, &StaticAssign<&M::AppVersion>>("AppVersion")
      .Var<&M::AppPakFile>("AppPakFile")
      .Var<&M::LocalPakFile>("LocalPakFile")
      .Var<&StaticRef<&M::LocalAppVersion>, &StaticAssign<&M::LocalAppVersion>>("LocalAppVersion")
      .Var<&StaticRef<&M::LocalPakVersion>, &StaticAssign<&M::LocalPakVersion>>("LocalPakVersion")
      .Var<&GetShared<&M::LocalPakIndexFile>, &SetLocalPakIndexFile>("LocalPakIndexFile")
      .Var<&M::RemotePakFile>("RemotePakFile")
      .Var<&M::WorkPakFile>("WorkPakFile")
      .Var<&GetListCopy<&M::BootUpdateForceBundleList>, &SetForceList>("BootUpdateForceBundleList")
      .Var<&GetListCopy<&M::SilentUpdatePriorityBundleList>, &SetPriorityList>(
          "SilentUpdatePriorityBundleList")
      .Var<&GetDelBundles, &SetDelBundles>("BootUpdateDelBundles")
      // a total reaches the script as the runtime's int64
      .Var<&M::BootUpdateTotalSize>("BootUpdateTotalSize")
      .Var<&GetListCopy<&M::BootUpdateBundleList>, &SetBootList>("BootUpdateBundleList")
      .Var<&M::SilentUpdateTotalSize>("SilentUpdateTotalSize")
      .Var<&GetListCopy<&M::SilentUpdateBundleList>, &SetSilentList>("SilentUpdateBundleList")
      .Var<&GetShared<&M::UpdateDownloader>, &SetUpdateDownloader>("UpdateDownloader")
      .Var<&GetListCopy<&M::UpdateLoadingList>, &SetLoadingList>("UpdateLoadingList")
      .Var<&M::IsBootWithAppVerChange>("IsBootWithAppVerChange")
      .ReadOnly<&Instance>("Instance")
      .Delegate<UpdateDelegate::UpdateCallback>("UpdateCallback")
      .End();
}

}  // namespace bindings
