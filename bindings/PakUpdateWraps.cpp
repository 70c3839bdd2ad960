#include "bindings/PakUpdateWraps.h"

#include "core/script/ScriptClass.h"
#include "pak/XUpdateInterface.h"
#include "pak/XUpdateManager.h"

using script::Ctor;
using script::LuaFunctionPtr;
using script::Overload;

namespace bindings {

namespace {

using U = XUpdateInterface;
// A count, limit or loop flag the script leaves out is 0, 0 and false.
void Boot2(const std::string& u, LuaFunctionPtr f) { U::BootUpdateDownload(u, std::move(f)); }
void Boot3(const std::string& u, LuaFunctionPtr f, int32_t n) { U::BootUpdateDownload(u, std::move(f), n); }
void Boot4(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e) { U::BootUpdateDownload(u, std::move(f), n, e); }
void Boot5(const std::string& u, LuaFunctionPtr f, int32_t n, int32_t e, bool l) {
  U::BootUpdateDownload(u, std::move(f), n, e, l);
}
void Silent2(const std::string& u, LuaFunctionPtr f) { U::SilentUpdateDownload(u, std::move(f)); }
void Silent3(const std::string& u, LuaFunctionPtr f, int32_t n) { U::SilentUpdateDownload(u, std::move(f), n); }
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
      .Func<&CheckVersion>("BootUpdateCheckPakVersion")
      .Func<&CheckIndex>("BootUpdateCheckPakIndex")
      .Func<&M::ClearLocalUpdateDir>("ClearLocalUpdateDir")
      .Func<&M::IsValidResModeToUpdate>("IsValidResModeToUpdate")
      .Func<&M::ClearBootUpdateForceBundleName>("ClearBootUpdateForceBundleName")
      .Func<&M::AddBootUpdateForceBundleName>("AddBootUpdateForceBundleName")
      .Func<&M::GetBootUpdateDelBundlesCount>("GetBootUpdateDelBundlesCount")
      .Func<&M::GetBootUpdateDelBundleNames>("GetBootUpdateDelBundleNames")
      .Func<&M::GetSilentUpdateLength>("GetSilentUpdateLength")
      .Func<&M::GetSilentUpdateTotalSize>("GetSilentUpdateTotalSize")
      .Func<&M::SilentUpdatePriorityAdd>("SilentUpdatePriorityAdd")
      // static read-write on the class table; a total reaches the script as the runtime's int64
      .Var<&M::BootUpdateTotalSize>("BootUpdateTotalSize")
      .Var<&M::SilentUpdateTotalSize>("SilentUpdateTotalSize")
      .Var<&M::IsBootWithAppVerChange>("IsBootWithAppVerChange")
      .ReadOnly<&Instance>("Instance")
      .End();
}

}  // namespace bindings
