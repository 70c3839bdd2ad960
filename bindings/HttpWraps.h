#pragma once
// Class wrappers of the HTTP layer's script-visible classes (module Tovrin), the callback types
// scripts hand to it (module Tovrin.XHttpDelegate), and the request objects its HTTPS set-up
// takes (the engine's module and the base library's).

#include <cstdint>
#include <optional>
#include <string>

#include "core/script/ScriptDelegate.h"

namespace script {
class Registrar;
}
namespace engine {
class AssetBundle;
}

namespace bindings {

// The script-facing forms of the HTTP callbacks; the wrappers turn each into the loader's own
// callback, which calls the script through the bridge. Byte arrays arrive as array objects.
struct HttpDelegate {
  struct OnHttpGetUrlTag;
  struct OnHttpPostUrlTag;
  struct OnHttpUploadFileTag;
  struct OnHttpUpRateTag;
  struct OnHttpRetryTag;
  struct OnHttpDownRateTag;
  struct OnHttpDownBundleTag;
  struct OnHttpDownFileTag;
  struct OnHttpDownStreamTag;
  struct OnHttpDownProgressTag;
  using OnHttpGetUrl =
      script::Delegate<void(std::string url, int32_t webRet, std::string result), OnHttpGetUrlTag>;
  using OnHttpPostUrl =
      script::Delegate<void(std::string url, int32_t webRet, std::string result), OnHttpPostUrlTag>;
  using OnHttpUploadFile = script::Delegate<void(std::string url, int32_t webRet, std::string result,
                                                 std::optional<std::string> contentType),
                                            OnHttpUploadFileTag>;
  using OnHttpUpRate =
      script::Delegate<void(bool progressClear, uint64_t passedBytes, int64_t progressBytes, float progress),
                       OnHttpUpRateTag>;
  using OnHttpRetry = script::Delegate<bool(int32_t webRet, std::string result), OnHttpRetryTag>;
  using OnHttpDownRate =
      script::Delegate<void(bool progressClear, uint64_t passedBytes, int64_t progressBytes, float progress),
                       OnHttpDownRateTag>;
  using OnHttpDownBundle =
      script::Delegate<void(std::string url, int32_t webRet, std::string result, engine::AssetBundle* bundle),
                       OnHttpDownBundleTag>;
  using OnHttpDownFile =
      script::Delegate<void(std::string url, int32_t webRet, std::string result, script::Bytes bytes),
                       OnHttpDownFileTag>;
  using OnHttpDownStream =
      script::Delegate<void(std::string url, int32_t webRet, std::string result, script::Bytes bytes),
                       OnHttpDownStreamTag>;
  using OnHttpDownProgress =
      script::Delegate<void(bool progressClear, int64_t progressBytes), OnHttpDownProgressTag>;
};

void Wrap_XWebManager(script::Registrar& r);
void Wrap_XHttpWWW(script::Registrar& r);
void Wrap_XHttpBase(script::Registrar& r);
void Wrap_AssetBundle(script::Registrar& r);
void Wrap_WebRequest(script::Registrar& r);
void Wrap_CertificateHandler(script::Registrar& r);
void Wrap_HttpRequest(script::Registrar& r);

}  // namespace bindings
