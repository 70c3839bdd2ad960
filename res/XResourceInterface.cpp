#include "res/XResourceInterface.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"

namespace {
std::string gTextAssetRoot;
}

void XResourceInterface::SetTextAssetRoot(std::string folder) { gTextAssetRoot = std::move(folder); }
const std::string& XResourceInterface::GetTextAssetRoot() { return gTextAssetRoot; }

std::shared_ptr<engine::TextAsset> XResourceInterface::FindTextAsset(const std::string& bundleName,
                                                                     const std::string& bundlePath,
                                                                     const std::string& assetPath,
                                                                     const std::string& resourceTag) {
  (void)bundleName;
  (void)bundlePath;
  (void)resourceTag;
  namespace fs = std::filesystem;
  if (gTextAssetRoot.empty() || assetPath.empty()) return nullptr;
  // The asset path comes from scripts: it must stay inside the folder.
  std::error_code ec;
  fs::path root = fs::weakly_canonical(gTextAssetRoot, ec);
  if (ec) return nullptr;
  fs::path file = fs::weakly_canonical(root / fs::path(assetPath).relative_path(), ec);
  if (ec) return nullptr;
  auto rel = file.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") {
    XLog::LogError("FindTextAsset outside its folder | ", assetPath);
    return nullptr;
  }
  if (!fs::is_regular_file(file, ec)) return nullptr;
  auto size = fs::file_size(file, ec);
  if (ec || size > static_cast<uintmax_t>(XFileUtil::XFILE_READ_BYTES_LIMIT.load())) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::TextAsset::Create(fs::path(assetPath).filename().string(), std::move(bytes));
}
