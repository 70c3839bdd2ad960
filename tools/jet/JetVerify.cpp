/*
 * Reads finished bundles back and reports what does not fit, or lists what they hold. The entry
 * points parse through the same Read helper and give problems as text instead of throwing them on
 * purpose. VerifyFolder loads the folder's bundles into memory, checks each alone with
 * VerifyBundle, then compares them with the manifest in both directions.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Texture2D.h"
#include "engine/bundle/JetReader.h"
#include "foundation/XEngineConst.h"
#include "foundation/XMd5.h"
#include "tools/jet/JetPacker.h"

namespace fs = std::filesystem;

namespace jetpack {
namespace {

using namespace engine::jet;

// Eight digits and the terminating zero fill the buffer: 0x1a2b gives "00001a2b".
std::string Hex32(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// Reads the recorded CRC, lowest byte first, without parsing the bundle. Input shorter than a head
// gives 0 instead of reading past its end.
std::uint32_t HeadCrc(std::span<const std::uint8_t> b) {
  return b.size() < kHeadSize
             ? 0
             : static_cast<std::uint32_t>(b[20]) | static_cast<std::uint32_t>(b[21]) << 8 |
                   static_cast<std::uint32_t>(b[22]) << 16 | static_cast<std::uint32_t>(b[23]) << 24;
}

// Copies the bytes into shared storage, so the parsed bundle does not depend on the caller's span.
ReadResult Read(std::span<const std::uint8_t> bytes) {
  return ReadBundle(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), 0);
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string VerifyBundle(std::span<const std::uint8_t> bytes) {
  ReadResult r = Read(bytes);
  if (!r.bundle) return r.error;
  const std::uint32_t crc = BundleCrc(bytes);
  if (crc != r.bundle->crc) return "CRC-32 " + Hex32(crc) + " but the head records " + Hex32(r.bundle->crc);
  for (const AssetData& a : r.bundle->assets) {
    // Textures and atlases both carry a PNG; other payloads leave this null and are passed over.
    const TextureData* t = nullptr;
    if (const auto* tex = std::get_if<TextureData>(&a.payload)) t = tex;
    if (const auto* atlas = std::get_if<AtlasData>(&a.payload)) t = &atlas->texture;
    if (t && !engine::DecodeImage(t->png))
      return "asset '" + std::string(a.name) + "': its PNG does not decode";
  }
  return "";
}

std::vector<std::string> VerifyFolder(const std::string& folder) {
  std::vector<std::string> problems;
  std::error_code ec;
  std::map<std::string, std::vector<std::uint8_t>> bundles;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == XEngineConst::XBundleExt)
      bundles[e.path().filename().string()] = ReadFile(e.path());
  if (ec) return {"cannot list " + folder + ": " + ec.message()};
  for (const auto& [name, bytes] : bundles) {
    const std::string why = VerifyBundle(bytes);
    if (!why.empty()) problems.push_back(name + ": " + why);
  }
  auto m = bundles.find(XEngineConst::ResManifestResBundleName);
  // A build may leave the manifest out, so its absence is no problem in itself.
  if (m == bundles.end()) return problems;
  // Must stay alive until the end: data points into it.
  ReadResult manifest = Read(m->second);
  const ManifestData* data = nullptr;
  if (manifest.bundle)
    for (const AssetData& a : manifest.bundle->assets)
      if (a.name == "AssetBundleManifest") data = std::get_if<ManifestData>(&a.payload);
  if (!data) {
    problems.push_back(m->first + ": no AssetBundleManifest");
    return problems;
  }
  std::map<std::string, bool> listed;
  for (const ManifestEntry& e : data->bundles) {
    const std::string name(e.name);
    listed[name] = true;
    auto b = bundles.find(name);
    if (b == bundles.end()) {
      problems.push_back(name + ": listed by the manifest, not in the folder");
      continue;
    }
    // Compares the recorded CRC; VerifyBundle has already compared that one with the computed
    // value.
    if (HeadCrc(b->second) != e.crc) problems.push_back(name + ": CRC differs from the manifest's");
    if (XMd5::Digest(b->second) != e.hash) problems.push_back(name + ": hash differs from the manifest's");
    ReadResult r = Read(b->second);
    if (!r.bundle) continue;
    std::vector<std::string_view> deps;
    // Turns manifest positions into names. The comparison below is by order too, which holds for
    // packed bundles because both lists come from the same sorted set.
    for (std::uint32_t d : e.dependencies) deps.push_back(data->bundles[d].name);
    if (deps != r.bundle->dependencies)
      problems.push_back(name + ": dependencies differ from the manifest's");
  }
  // The opposite direction: bundles the manifest does not list. The manifest itself is exempt, as
  // it has no entry of its own.
  for (const auto& [name, bytes] : bundles)
    if (name != m->first && !listed.count(name)) problems.push_back(name + ": not in the manifest");
  return problems;
}

// Shows the CRC recorded in the head and does not compare it here; VerifyBundle does that.
std::string ListBundle(std::span<const std::uint8_t> bytes) {
  ReadResult r = Read(bytes);
  if (!r.bundle) return "refused: " + r.error + "\n";
  const BundleData& b = *r.bundle;
  std::string out = std::string(b.name) + ": " + std::to_string(bytes.size()) + " bytes, CRC " +
                    Hex32(b.crc) + (b.streamedScene() ? ", streamed scenes" : "") + ", " +
                    std::to_string(b.assets.size()) + " assets\n";
  for (std::string_view d : b.dependencies) out += "  depends on " + std::string(d) + "\n";
  for (const AssetData& a : b.assets)
    out += "  " + std::string(KindName(a.kind)) + "  " + std::string(a.name) + "\n";
  return out;
}

}  // namespace jetpack
