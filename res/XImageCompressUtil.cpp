#include "res/XImageCompressUtil.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

namespace fs = std::filesystem;

namespace {

// Every occurrence removed in one pass from the left, as text replacement does.
std::string RemoveAll(const std::string& s, const std::string& what) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, from)) {
    out.append(s, from, at - from);
    from = at + what.size();
  }
  out.append(s, from, std::string::npos);
  return out;
}

// Whether the folder holds a file of that name, letter case ignored: the names come lower-cased
// from the rule above, which the check was made for on file systems that ignore case.
bool HasFile(const std::string& folder, const std::string& lowerName) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec) && XString::ToLowerAscii(e.path().filename().string()) == lowerName)
      return true;
  return false;
}

}  // namespace

std::string XImageCompressUtil::GetFileNameWithoutSizeInfo(const std::string& fileName) {
  std::string name = fileName;
  if (const std::size_t sep = name.find_last_of("/\\"); sep != std::string::npos) name = name.substr(sep + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  const std::string& marker = oriSizeSplitSymbol;
  const std::size_t at = marker.empty() ? std::string::npos : name.rfind(marker);
  if (at != std::string::npos && at >= 1 && at + marker.size() < name.size()) {
    const std::string size = name.substr(at + marker.size());
    name = RemoveAll(name, marker + size);
  }
  return XString::ToLowerAscii(name);
}

void XImageCompressUtil::CheckTexxMetaAssetAndTxt() {
  const auto start = std::chrono::steady_clock::now();
  const std::string resRoot =
      XFileUtil::PathConcat(XEngineConst::GetProjRootDir(), XEngineConst::LocalAssetResDirPath);
  for (const std::string& sub : {XEngineConst::LocalResUITexx2DDir, XEngineConst::LocalResTSTexx2DDir}) {
    const std::string dir = XFileUtil::PathConcat(resRoot, sub);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec) || XString::ToLowerAscii(it->path().extension().string()) != ".txt")
        continue;
      std::string txt = it->path().generic_string();
      for (char& c : txt)
        if (c == '\\') c = '/';
      const std::string reduced = GetFileNameWithoutSizeInfo(txt);
      if (reduced.empty()) continue;
      const std::string folder = XFileUtil::PathDelLastDirSection(txt, 1, false);
      bool found = false;
      for (const std::string& ext : texx2DExtensions) found = found || HasFile(folder, reduced + ext);
      if (!found) XLog::LogError("检查到无用的 txt|", txt);
    }
    // The metadata assets beside (XEngineConst::LocalTexMeta2D) need the editor to open: nothing
    // more happens in the player.
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  XLog::LogWarning("压缩图片信息检查结束", seconds);
}
