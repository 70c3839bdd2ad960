/*
 * Exposes the HTTP loader to scripts: the manager's static entries, the loader objects and their
 * settings, the request objects and asset bundles. A script call lands in a thin forwarder that
 * turns each script callback into a native function and calls the loader; results come back
 * through that function, which converts them for the script. Forwarders for XHttpWWW members do
 * nothing, or return false, on a null object. Downloaded bundles are also kept in a list here
 * until a script unloads them. The Wrap_ functions at the end bind all this to script names.
 */
#include "bindings/HttpWraps.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/AssetBundle.h"
#include "foundation/XPathGuard.h"
#include "net/XHttpCurl.h"
#include "net/XWebManager.h"

using script::Callback;
using script::Ctor;

namespace bindings {

namespace {

using Opt = std::optional<std::string>;
using D = HttpDelegate;

// ---- script callbacks as the loader's callbacks ------------------------------------------------
// The loader's byte results are optional; a script sees an empty array object for none.
template <class T>
const T& ToScript(const T& v) {
  // Passes the argument through by reference without a copy, so the result is valid only as long
  // as the loader's own argument, which covers the callback's run.
  return v;
}
// This plain overload is chosen over the template when the argument is an optional byte result. A
// missing result and an empty one both reach the script with length 0, so a script must tell them
// apart by the callback's other arguments.
script::Bytes ToScript(const std::optional<XBytes>& v) { return v ? *v : script::Bytes{}; }

// None stays none, so the loader skips the call as it does for a missing callback.
template <class Fn, class Dl>
Fn Native(const Callback<Dl>& cb) {
  if (!cb) return {};
  // The lambda holds its own copy of cb, because the forwarder's parameter is gone by the time an
  // asynchronous request finishes. Arguments are converted one by one in their given order, and
  // whatever the script function returns goes back to the loader.
  return Fn([cb](const auto&... a) { return (*cb)(ToScript(a)...); });
}
// The loader's function type is named explicitly, while the script's delegate type is deduced from
// cb. The two must agree argument by argument, since Native neither reorders nor drops any.
auto GetUrlFn(const Callback<D::OnHttpGetUrl>& cb) { return Native<XHttpDelegate::OnHttpGetUrl>(cb); }
auto PostUrlFn(const Callback<D::OnHttpPostUrl>& cb) { return Native<XHttpDelegate::OnHttpPostUrl>(cb); }
auto UploadFn(const Callback<D::OnHttpUploadFile>& cb) { return Native<XHttpDelegate::OnHttpUploadFile>(cb); }
auto UpRateFn(const Callback<D::OnHttpUpRate>& cb) { return Native<XHttpDelegate::OnHttpUpRate>(cb); }
auto RetryFn(const Callback<D::OnHttpRetry>& cb) { return Native<XHttpDelegate::OnHttpRetry>(cb); }
auto DownRateFn(const Callback<D::OnHttpDownRate>& cb) { return Native<XHttpDelegate::OnHttpDownRate>(cb); }
// Bundles handed to scripts stay loaded until a script unloads them: a script's handle holds an
// engine object only weakly, so these hold the bundles meanwhile.
std::vector<std::shared_ptr<engine::AssetBundle>>& ScriptBundles() {
  // Built on first use and shared by DownBundleFn, which adds, and UnloadBundle, which removes. No
  // lock guards it, so adding and removing must not overlap on different threads. A bundle
  // delivered twice has two entries.
  static std::vector<std::shared_ptr<engine::AssetBundle>> bundles;
  return bundles;
}
// Does not go through Native, because the shared pointer must be stored here while the script is
// given only the raw pointer.
XHttpDelegate::OnHttpDownBundle DownBundleFn(const Callback<D::OnHttpDownBundle>& cb) {
  if (!cb) return {};
  return [cb](const std::string& url, int32_t webRet, const std::string& result,
              const std::shared_ptr<engine::AssetBundle>& bundle) {
    // Stored before the callback runs, because the script may unload the bundle inside it and the
    // removal must find the entry. If the order were reversed, a bundle unloaded in its own
    // callback would be added afterwards and stay in the list. A null bundle is not stored, but
    // the callback still runs and receives null.
    if (bundle) ScriptBundles().push_back(bundle);
    (*cb)(url, webRet, result, bundle.get());
  };
}
// Bound as the script's Unload in place of the engine's member, so that the list gives up its hold
// along with the unload. With the bare member bound, an unloaded bundle would keep its entry.
void UnloadBundle(engine::AssetBundle& bundle, bool unloadAllLoadedObjects) {
  auto keep = bundle.weak_from_this().lock();  // the unload may drop the last owner
  bundle.Unload(unloadAllLoadedObjects);
  // Compares addresses and removes every match: with entries A, B, A, unloading A leaves just B. A
  // bundle that is not listed is still unloaded, and nothing is erased. The address stays valid
  // throughout because the keep pointer, when it was obtained, lives until the function returns.
  std::erase_if(ScriptBundles(), [&bundle](const auto& b) { return b.get() == &bundle; });
}
auto DownFileFn(const Callback<D::OnHttpDownFile>& cb) { return Native<XHttpDelegate::OnHttpDownFile>(cb); }
auto DownStreamFn(const Callback<D::OnHttpDownStream>& cb) {
  return Native<XHttpDelegate::OnHttpDownStream>(cb);
}
auto DownProgressFn(const Callback<D::OnHttpDownProgress>& cb) {
  return Native<XHttpDelegate::OnHttpDownProgress>(cb);
}
// A local file load hands back what a file download does.
auto LoadFileFn(const Callback<D::OnHttpDownFile>& cb) { return Native<XHttpDelegate::OnWWWLoadFile>(cb); }

// ---- XWebManager entries ------------------------------------------------------------------------
using M = XWebManager;
// The forwarders in this group call static members, so they need no object. They exist because
// scripts supply Callback values where the manager takes native functions; the other arguments go
// on in the same order.
void HttpTryGetUrl(const std::string& url, int32_t retryMax, bool fix, Callback<D::OnHttpGetUrl> cb) {
  M::HttpTryGetUrl(url, retryMax, fix, GetUrlFn(cb));
}
void HttpGetUrl(const std::string& url, bool fix, Callback<D::OnHttpGetUrl> cb) {
  M::HttpGetUrl(url, fix, GetUrlFn(cb));
}
// Opt keeps a missing suffix distinct from an empty one, and the difference is passed on to the
// manager.
void HttpPostUrl(const std::string& url, bool fix, const Opt& suffix, Callback<D::OnHttpPostUrl> cb) {
  M::HttpPostUrl(url, fix, suffix, PostUrlFn(cb));
}
// The completion and rate callbacks are converted separately, so a script may leave out either one
// without affecting the other.
void HttpUploadFile(const std::string& url, bool usePut, const Opt& suffix, const std::string& filePath,
                    const Opt& remoteDir, const Opt& tips, Callback<D::OnHttpUploadFile> cb,
                    Callback<D::OnHttpUpRate> rate) {
  M::HttpUploadFile(url, usePut, suffix, filePath, remoteDir, tips, UploadFn(cb), UpRateFn(rate));
}
// Unlike the Start form below, this one hands the manager's bool back to the script and accepts a
// third callback for retries.
bool AWS_REST_TryUploadFile(const std::string& url, const std::string& filePath, const Opt& tips,
                            int32_t retryMax, Callback<D::OnHttpUploadFile> cb,
                            Callback<D::OnHttpUpRate> rate, Callback<D::OnHttpRetry> retry) {
  return M::AWS_REST_TryUploadFile(url, filePath, tips, retryMax, UploadFn(cb), UpRateFn(rate),
                                   RetryFn(retry));
}
void StartAWS_REST_TryUploadFile(const std::string& url, const std::string& filePath, const Opt& tips,
                                 int32_t retryMax, Callback<D::OnHttpUploadFile> cb,
                                 Callback<D::OnHttpUpRate> rate) {
  M::StartAWS_REST_TryUploadFile(url, filePath, tips, retryMax, UploadFn(cb), UpRateFn(rate));
}
// Must convert with DownBundleFn: it is what puts the bundle in ScriptBundles(), without which the
// script's weak handle could lose it once the loader lets go.
void HttpDownBundle(const std::string& url, const std::string& bundleName, const Opt& tips, int32_t retryMax,
                    Callback<D::OnHttpDownBundle> cb, Callback<D::OnHttpDownRate> rate) {
  M::HttpDownBundle(url, bundleName, tips, retryMax, DownBundleFn(cb), DownRateFn(rate));
}
void HttpDownFile(const std::string& url, const Opt& tips, int32_t retryMax, Callback<D::OnHttpDownFile> cb,
                  Callback<D::OnHttpDownRate> rate) {
  M::HttpDownFile(url, tips, retryMax, DownFileFn(cb), DownRateFn(rate));
}
bool ThreadDownFile(const std::string& url, const Opt& tips, int32_t retryMax, Callback<D::OnHttpDownFile> cb,
                    Callback<D::OnHttpDownRate> rate) {
  return M::ThreadDownFile(url, tips, retryMax, DownFileFn(cb), DownRateFn(rate));
}
// Offset and length are 64-bit so that large files fit: an offset of 3000000000 is beyond the
// int32_t limit of 2147483647. This form takes a timeout, while the Sync form below takes a
// progress callback instead.
void UpdateDownStream(const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                      const Opt& tips, Callback<D::OnHttpDownStream> cb) {
  M::UpdateDownStream(url, offset, length, timeout, tips, DownStreamFn(cb));
}
bool UpdateDownStreamSync(const std::string& url, int64_t offset, int64_t length, const Opt& tips,
                          Callback<D::OnHttpDownStream> cb, Callback<D::OnHttpDownProgress> progress) {
  return M::UpdateDownStreamSync(url, offset, length, tips, DownStreamFn(cb), DownProgressFn(progress));
}

// ---- XHttpWWW members -------------------------------------------------------------------------
using W = XHttpWWW;
// The member forwarders receive the loader object as their first parameter. With a null self the
// request is never started and cb is not called.
void DoHttpTryGetUrl(W* self, const std::string& url, int32_t retryMax, bool fix,
                     Callback<D::OnHttpGetUrl> cb) {
  if (self) self->DoHttpTryGetUrl(url, retryMax, fix, GetUrlFn(cb));
}
void DoHttpGetUrl(W* self, const std::string& url, bool fix, Callback<D::OnHttpGetUrl> cb) {
  if (self) self->DoHttpGetUrl(url, fix, GetUrlFn(cb));
}
void DoHttpPostUrl(W* self, const std::string& url, bool fix, const Opt& suffix,
                   Callback<D::OnHttpPostUrl> cb) {
  if (self) self->DoHttpPostUrl(url, fix, suffix, PostUrlFn(cb));
}
void DoHttpUploadFile(W* self, const std::string& url, bool usePut, const Opt& suffix,
                      const std::string& filePath, const Opt& remoteDir, const Opt& tips,
                      Callback<D::OnHttpUploadFile> cb, Callback<D::OnHttpUpRate> rate) {
  if (self)
    self->DoHttpUploadFile(url, usePut, suffix, filePath, remoteDir, tips, UploadFn(cb), UpRateFn(rate));
}
// The W prefix avoids a clash with the manager's forwarder of the same name above. As overloads,
// the bare name could not be given to Func as a template argument, since its address would be
// ambiguous. Scripts still see the name without the prefix.
void WStartAWS_REST_TryUploadFile(W* self, const std::string& url, const std::string& filePath,
                                  const Opt& tips, int32_t retryMax, Callback<D::OnHttpUploadFile> cb,
                                  Callback<D::OnHttpUpRate> rate) {
  if (self) self->StartAWS_REST_TryUploadFile(url, filePath, tips, retryMax, UploadFn(cb), UpRateFn(rate));
}
// The && stops at a null self, so the result is false and no callback is even converted. The other
// bool forwarders of this group follow the same pattern.
bool DoAWS_REST_TryUploadFile(W* self, const std::string& url, const std::string& filePath, const Opt& tips,
                              int32_t retryMax, Callback<D::OnHttpUploadFile> cb,
                              Callback<D::OnHttpUpRate> rate, Callback<D::OnHttpRetry> retry) {
  return self && self->DoAWS_REST_TryUploadFile(url, filePath, tips, retryMax, UploadFn(cb), UpRateFn(rate),
                                                RetryFn(retry));
}
// The result code and text come back as extra results after the success flag.
bool AWS_REST_UploadFile(W* self, const std::string& url, const std::string& filePath, int32_t timeout,
                         int32_t& retWeb, std::string& retResult, Callback<D::OnHttpUpRate> rate) {
  // On a null self, retWeb and retResult keep the values they came in with, so they carry meaning
  // only when the call was really made.
  return self && self->AWS_REST_UploadFile(url, filePath, timeout, retWeb, retResult, UpRateFn(rate));
}
void DoHttpDownBundle(W* self, const std::string& url, const std::string& bundleName, const Opt& tips,
                      int32_t retryMax, Callback<D::OnHttpDownBundle> cb, Callback<D::OnHttpDownRate> rate) {
  if (self) self->DoHttpDownBundle(url, bundleName, tips, retryMax, DownBundleFn(cb), DownRateFn(rate));
}
void DoHttpDownFile(W* self, const std::string& url, const Opt& tips, int32_t retryMax,
                    Callback<D::OnHttpDownFile> cb, Callback<D::OnHttpDownRate> rate) {
  if (self) self->DoHttpDownFile(url, tips, retryMax, DownFileFn(cb), DownRateFn(rate));
}
bool ThreadTryDownFile(W* self, const std::string& url, const Opt& tips, int32_t retryMax,
                       Callback<D::OnHttpDownFile> cb, Callback<D::OnHttpDownRate> rate) {
  return self && self->ThreadTryDownFile(url, tips, retryMax, DownFileFn(cb), DownRateFn(rate));
}
bool HttpTryDownStreamSync(W* self, const std::string& url, int64_t offset, int64_t length, const Opt& tips,
                           Callback<D::OnHttpDownStream> cb, Callback<D::OnHttpDownProgress> progress) {
  return self &&
         self->HttpTryDownStreamSync(url, offset, length, tips, DownStreamFn(cb), DownProgressFn(progress));
}
void DoHttpDownStream(W* self, const std::string& url, int64_t offset, int64_t length, int32_t timeout,
                      const Opt& tips, Callback<D::OnHttpDownStream> cb) {
  if (self) self->DoHttpDownStream(url, offset, length, timeout, tips, DownStreamFn(cb));
}

// ---- XHttpBase: atomic settings through getter and setter pairs -------------------------------
using B = XHttpBase;
// F is a pointer to an atomic member, so each use yields an ordinary function that the registrar
// can bind. Here self is dereferenced without a test, so a live object is a precondition.
template <auto F>
auto FieldGet(B* self) {
  return (self->*F).load();
}
// The parameter type is derived from the member: naming it through B gives a reference to the
// atomic, the reference is stripped, and value_type is what remains. For a std::atomic<int32_t>
// member, v is an int32_t. The value is stored with no range check.
template <auto F>
void FieldSet(B* self, typename std::remove_reference_t<decltype(std::declval<B&>().*F)>::value_type v) {
  (self->*F).store(v);
}
// The static counterpart of FieldGet: S points at the atomic itself, so no object is involved and
// the value is shared by all loaders.
template <auto* S>
auto StaticGet() {
  return S->load();
}
// Here S is a plain pointer, so stripping the pointer is enough to reach value_type. This too
// stores without a range check.
template <auto* S>
void StaticSet(typename std::remove_pointer_t<decltype(S)>::value_type v) {
  S->store(v);
}
// Scripts see the version as a number. Its setter goes through SetSSL_HttpProtocol rather than a
// raw StaticSet, so the number read back can differ from the one written.
int32_t GetSSL_ProtocolVersion() { return static_cast<int32_t>(B::SSL_ProtocolVersion.load()); }
// Only the two versions the client speaks can be stored: 11, anything else 10.
void SetSSL_ProtocolVersion(int32_t v) { B::SetSSL_HttpProtocol(v); }
// A std::string cannot be held in a std::atomic, so this setting has its own Get and Set and
// cannot use the templates above. The getter returns the text by value.
std::string GetHttpFixTimestampField() { return B::HttpFixTimestampField.Get(); }
void SetHttpFixTimestampField(std::string v) { B::HttpFixTimestampField.Set(std::move(v)); }

// Scripts use the file download delegate here too; LoadFileFn adapts it to the loader's separate
// type for local loads.
void WWWLoadFile(const std::string& url, Callback<D::OnHttpDownFile> cb) {
  B::WWWLoadFile(url, LoadFileFn(cb));
}
// Differs from WWWLoadFile in that the script also receives the engine task.
engine::Task WWWLoadFileAsync(const std::string& url, Callback<D::OnHttpDownFile> cb) {
  return B::WWWLoadFileAsync(url, LoadFileFn(cb));
}

// ---- the request objects of the HTTPS set-up ---------------------------------------------------
// Scripts make them only to hand them to the set-up and the error helpers; nothing sends them.
// Nothing about a request's verification is writable: the certificate check reads only.
std::shared_ptr<XHttpCertHandler> CertificateHandlerOf(XWebRequest* request) {
  // The request holds its handler as const, while the binding needs the non-const type. The cast
  // shares ownership with the request, so a change made through the result would reach the
  // request's own handler. Wrap_CertificateHandler therefore has to stay without writable members.
  // The request itself must not be null.
  return std::const_pointer_cast<XHttpCertHandler>(request->certificateHandler);
}
int32_t ProtocolVersionOf(XHttpSyncRequest* request) { return static_cast<int32_t>(request->httpVersion); }

// Fragments travel as byte buffers (strings or byte arrays).
std::optional<std::vector<B::Fragment>> Fragments(const std::vector<script::Bytes>& parts) {
  // Builds a new shared buffer for each part and keeps their order. The returned optional holds a
  // value in every case: an empty script list becomes an empty vector, not a missing one.
  std::vector<B::Fragment> out;
  out.reserve(parts.size());
  for (const auto& p : parts) out.push_back(std::make_shared<XBytes>(p));
  return out;
}
script::Bytes MergeHttpStreamFrag(const std::vector<script::Bytes>& parts) {
  // The merge may return a null fragment, which reaches the script as an empty array rather than
  // being dereferenced.
  B::Fragment merged = B::MergeHttpStreamFrag(Fragments(parts));
  return merged ? *merged : script::Bytes{};
}
// A script's cache file is held to the writable folders fixed at start-up.
void SaveHttpCacheFile(const std::string& cacheFilePath, const std::vector<script::Bytes>& parts,
                       int32_t& writeCnt) {
  // The path is checked before any fragment is copied. A refused path writes nothing and leaves
  // writeCnt at its incoming value.
  if (!XPathGuard::Check("SaveHttpCacheFile", cacheFilePath)) return;
  B::SaveHttpCacheFile(cacheFilePath, Fragments(parts), writeCnt);
}

}  // namespace

// There is no New here, so this binding gives scripts no way to construct a manager; they use the
// static functions or read Instance, which has no setter. Entries with a forwarder above must be
// bound to it, not to the manager's own function, or the callback conversion is skipped.
void Wrap_XWebManager(script::Registrar& r) {
  r.BeginClass<M, engine::MonoBehaviour>("XWebManager")
      .Func<&M::InitStart>("InitStart")
      .Func<&HttpTryGetUrl>("HttpTryGetUrl")
      .Func<&HttpGetUrl>("HttpGetUrl")
      .Func<&HttpPostUrl>("HttpPostUrl")
      .Func<&HttpUploadFile>("HttpUploadFile")
      .Func<&AWS_REST_TryUploadFile>("AWS_REST_TryUploadFile")
      .Func<&StartAWS_REST_TryUploadFile>("StartAWS_REST_TryUploadFile")
      .Func<&M::WxMiniDownBundle>("WxMiniDownBundle")
      .Func<&HttpDownBundle>("HttpDownBundle")
      .Func<&HttpDownFile>("HttpDownFile")
      .Func<&ThreadDownFile>("ThreadDownFile")
      .Func<&UpdateDownStream>("UpdateDownStream")
      .Func<&UpdateDownStreamSync>("UpdateDownStreamSync")
      .Var<&M::WebLoader, &M::SetWebLoader>("WebLoader")
      .Var<&M::UpdateLoader, &M::SetUpdateLoader>("UpdateLoader")
      .ReadOnly<&M::Instance>("Instance")
      .End();
}

// Naming B as the base is what gives scripts the inherited settings and helpers on an XHttpWWW
// object. The quoted names are what scripts call, so renaming a C++ function leaves them alone,
// but changing a string breaks its callers.
void Wrap_XHttpWWW(script::Registrar& r) {
  r.BeginClass<W, B>("XHttpWWW")
      .New<Ctor<>>()
      .Func<&DoHttpTryGetUrl>("DoHttpTryGetUrl")
      .Func<&DoHttpGetUrl>("DoHttpGetUrl")
      .Func<&DoHttpPostUrl>("DoHttpPostUrl")
      .Func<&W::DoHttpFcm>("DoHttpFcm")
      .Func<&DoHttpUploadFile>("DoHttpUploadFile")
      .Func<&WStartAWS_REST_TryUploadFile>("StartAWS_REST_TryUploadFile")
      .Func<&DoAWS_REST_TryUploadFile>("DoAWS_REST_TryUploadFile")
      .Func<&AWS_REST_UploadFile>("AWS_REST_UploadFile")
      .Func<&W::DoWxMiniDownBundle>("DoWxMiniDownBundle")
      .Func<&DoHttpDownBundle>("DoHttpDownBundle")
      .Func<&DoHttpDownFile>("DoHttpDownFile")
      .Func<&ThreadTryDownFile>("ThreadTryDownFile")
      .Func<&HttpTryDownStreamSync>("HttpTryDownStreamSync")
      .Func<&DoHttpDownStream>("DoHttpDownStream")
      .End();
}

// FieldGet and FieldSet entries belong to one loader object, while StaticGet and StaticSet entries
// affect all of them. Both halves of a Var must name the same member: two different members of one
// type would still compile, and a write would land in the wrong setting.
void Wrap_XHttpBase(script::Registrar& r) {
  r.BeginClass<B>("XHttpBase")
      .New<Ctor<>>()
      .Func<&B::StartWebCoroutine>("StartWebCoroutine")
      .Func<&B::SetDefaultConnectionLimit>("SetDefaultConnectionLimit")
      .Func<&B::SetSSL_SecurityProtocol>("SetSSL_SecurityProtocol")
      .Func<&B::SetSSL_HttpProtocol>("SetSSL_HttpProtocol")
      .Func<&B::IsUrlHttps>("IsUrlHttps")
      .Func<&B::IsWebRequestError>("IsWebRequestError")
      .Func<&B::FormatWebRequestError>("FormatWebRequestError")
      .Func<&B::OnMotorWebUrlBySSL>("OnMotorWebUrlBySSL")
      .Func<&B::OnHttpWebUrlBySSL>("OnHttpWebUrlBySSL")
      .Func<&B::CalcHttpTimeoutByBytes>("CalcHttpTimeoutByBytes")
      .Func<&B::FormatHttpRetryMsg>("FormatHttpRetryMsg")
      .Func<&B::FixUrlTimestamp>("FixUrlTimestamp")
      .Func<&WWWLoadFile>("WWWLoadFile")
      .Func<&WWWLoadFileAsync>("WWWLoadFileAsync")
      .Func<&MergeHttpStreamFrag>("MergeHttpStreamFrag")
      .Func<&SaveHttpCacheFile>("SaveHttpCacheFile")
      .Func<&B::UrlToCacheFilePath>("UrlToCacheFilePath")
      .Var<&FieldGet<&B::HttpConnectTimeout>, &FieldSet<&B::HttpConnectTimeout>>("HttpConnectTimeout")
      .Var<&FieldGet<&B::HttpRequestTimeout>, &FieldSet<&B::HttpRequestTimeout>>("HttpRequestTimeout")
      .Var<&FieldGet<&B::HttpUploadFileTimeout>, &FieldSet<&B::HttpUploadFileTimeout>>(
          "HttpUploadFileTimeout")
      .Var<&FieldGet<&B::HttpDownFileTimeout>, &FieldSet<&B::HttpDownFileTimeout>>("HttpDownFileTimeout")
      .Var<&FieldGet<&B::HttpRetryCountMax>, &FieldSet<&B::HttpRetryCountMax>>("HttpRetryCountMax")
      .Var<&FieldGet<&B::HttpRetryDelayTime>, &FieldSet<&B::HttpRetryDelayTime>>("HttpRetryDelayTime")
      .Var<&FieldGet<&B::HttpNeedProgress>, &FieldSet<&B::HttpNeedProgress>>("HttpNeedProgress")
      .Var<&FieldGet<&B::HttpStreamFragSize>, &FieldSet<&B::HttpStreamFragSize>>("HttpStreamFragSize")
      .Var<&StaticGet<&B::SSL_SecurityProtocol>, &StaticSet<&B::SSL_SecurityProtocol>>("SSL_SecurityProtocol")
      .Var<&GetSSL_ProtocolVersion, &SetSSL_ProtocolVersion>("SSL_ProtocolVersion")
      .Var<&StaticGet<&B::WWWDownFileTimeout>, &StaticSet<&B::WWWDownFileTimeout>>("WWWDownFileTimeout")
      .Var<&GetHttpFixTimestampField, &SetHttpFixTimestampField>("HttpFixTimestampField")
      .Var<&StaticGet<&B::HttpUseContinue>, &StaticSet<&B::HttpUseContinue>>("HttpUseContinue")
      .Var<&StaticGet<&B::DownHttpContinue>, &StaticSet<&B::DownHttpContinue>>("DownHttpContinue")
      .Var<&StaticGet<&B::DownKBPerSec>, &StaticSet<&B::DownKBPerSec>>("DownKBPerSec")
      .Var<&StaticGet<&B::DownTimeoutMin>, &StaticSet<&B::DownTimeoutMin>>("DownTimeoutMin")
      .Var<&StaticGet<&B::DownThreadFrameMs>, &StaticSet<&B::DownThreadFrameMs>>("DownThreadFrameMs")
      .End();
}

// The asynchronous request (engine module), its certificate check, and the blocking client's
// request (base library module).
void Wrap_WebRequest(script::Registrar& r) {
  // A script can change the url, but certificateHandler has a getter only, so it cannot be
  // replaced from a script.
  r.BeginClass<XWebRequest>("WebRequest")
      .New<Ctor<>>()
      .Var<&XWebRequest::url>("url")
      .ReadOnly<&CertificateHandlerOf>("certificateHandler")
      .End();
}
// Registered with no constructor and no members, just so that the value returned by
// certificateHandler has a known script type.
void Wrap_CertificateHandler(script::Registrar& r) { r.BeginClass<XHttpCertHandler>("CertificateHandler").End(); }
// The protocol version goes through ProtocolVersionOf, which turns it into an integer, and it has
// no setter.
void Wrap_HttpRequest(script::Registrar& r) {
  r.BeginClass<XHttpSyncRequest>("HttpRequest")
      .New<Ctor<>>()
      .Var<&XHttpSyncRequest::url>("url")
      .ReadOnly<&ProtocolVersionOf>("protocolVersion")
      .End();
}

// The engine's asset bundle as the bundle downloads hand it over.
void Wrap_AssetBundle(script::Registrar& r) {
  // UnloadBundle takes the bundle as its first parameter and so acts as a method on it. Without a
  // New entry, scripts cannot construct a bundle here and depend on one being handed to them.
  r.BeginClass<engine::AssetBundle, engine::Object>("AssetBundle").Func<&UnloadBundle>("Unload").End();
}

}  // namespace bindings
