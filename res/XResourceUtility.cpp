#include "res/XResourceUtility.h"

#include <string_view>

#include "foundation/XEngineConst.h"

namespace {

std::string RemoveAll(std::string s, std::string_view what) {
  if (what.empty()) return s;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
    s.erase(at, what.size());
  return s;
}

}  // namespace

std::string XResourceUtility::FormatAtlasAssetPath(const std::string& bundleName) {
  return RemoveAll(RemoveAll(bundleName, XEngineConst::XBundleExt), XEngineConst::XSpriteAtlasExt);
}

std::string XResourceUtility::FormatAtlasSpritePath(const std::string& assetPath) {
  return RemoveAll(assetPath, XEngineConst::PngExt);
}
