/*
 * Turns a set of content files into named bundles and writes them to disk. Build works in passes:
 * it indexes the files by path, sorts them into planned bundles while noting where a path's asset
 * ends up, turns links into bundle dependencies, refuses cycles, then writes the bundles and, if
 * asked, the manifest. The passes depend on that order, since a link may point at a path that
 * sorts later. Problems travel as PackError to the end of Build, which turns them into the
 * result's error text. WriteFolder is a separate step that takes the finished result.
 */
#include "tools/jet/JetPacker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "core/script/XLuaLoader.h"
#include "engine/bundle/JetWriter.h"
#include "foundation/XEngineConst.h"
#include "foundation/XMd5.h"
#include "foundation/XString.h"
#include "foundation/XUtility.h"
#include "res/XResourceUtility.h"
#include "tools/jet/JetPackerDetail.h"

namespace fs = std::filesystem;

namespace jetpack {

using namespace detail;
using engine::jet::AssetKind;

void Content::Add(std::string path, std::vector<std::uint8_t> bytes) {
  mFiles.push_back({std::move(path), std::move(bytes)});
}

void Content::Add(std::string path, std::string_view text) {
  mFiles.push_back({std::move(path), std::vector<std::uint8_t>(text.begin(), text.end())});
}

// Lists first and reads second, so a listing failure adds nothing. A read failure part-way leaves
// the files read before it in the content.
bool Content::AddFolder(const std::string& root, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "no such folder: " + root;
    return false;
  }
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) {
    error = "cannot list " + root + ": " + ec.message();
    return false;
  }
  // Directory iteration has no specified order; sorting makes the order of the added files
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      error = "cannot read " + f.string();
      return false;
    }
    // The generic form separates with '/', as Build requires: it refuses a path holding a
    // backslash. With root "content", "content/ui/login.png" is added as "ui/login.png".
    Add(f.lexically_relative(root).generic_string(), std::move(bytes));
  }
  return true;
}

// Linear search by exact name. The pointer refers into the bundles vector, so it is good until
// that vector changes or goes away; null when no bundle has the name.
const Bundle* BuildResult::Find(std::string_view name) const {
  for (const auto& b : bundles)
    if (b.name == name) return &b;
  return nullptr;
}

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the ending.
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string Lower(std::string_view s) { return XString::ToLowerAscii(s); }

// How an item will be written. Text is the fallback for a file that no suffix rule claims; Record
// covers several asset kinds that share one way of writing.
enum class Kind { Text, Texture, Table, Template, Scene, Material, Data, Record };

// One asset of a bundle, filled while the files are sorted and read when the bundle is written.
// The file and sidecar pointers refer into the Content, which must stay unchanged meanwhile.
struct Item {
  const SourceFile* file = nullptr;
  Kind kind = Kind::Text;
  // Read just when kind is Record.
  AssetKind record = AssetKind::AudioClip;
  std::string asset;
  std::string stem;
  const SourceFile* sidecar = nullptr;
  // Null for files that are not descriptions; Build uses that to tell whether the .png and .csv
  // rules still apply.
  nlohmann::json json;
};

// What one bundle will hold, gathered before writing starts. Files of an atlas folder go to the
// atlas members, not to items, because together they become a single asset.
struct Planned {
  std::vector<Item> items;
  std::vector<AtlasSprite> atlas;
  std::string atlasAsset, atlasTag, atlasFolder;
  // Names of other bundles, sorted and without duplicates. This order gives both the link numbers
  // inside the bundle and the manifest's dependency list, so the two agree.
  std::set<std::string> dependencies;
  bool scenes = false, others = false;
};

struct Description {
  const char* suffix;
  Kind kind;
  AssetKind record;
};
// Suffixes are compared with the lower-cased file name, so they must be lower case here. No suffix
// ends with another one, so the order of the rows does not matter; if a new row breaks that, the
// longer suffix has to come first.
constexpr Description kDescriptions[] = {
    {".prefab.json", Kind::Template, AssetKind::Template},
    {".scene.json", Kind::Scene, AssetKind::Scene},
    {".mat.json", Kind::Material, AssetKind::Material},
    {".asset.json", Kind::Data, AssetKind::Data},
    {".audio.json", Kind::Record, AssetKind::AudioClip},
    {".video.json", Kind::Record, AssetKind::VideoClip},
    {".controller.json", Kind::Record, AssetKind::AnimatorController},
    {".shader.json", Kind::Record, AssetKind::Shader},
    {".shadervariants.json", Kind::Record, AssetKind::ShaderVariants},
};

// The Lua bundle of a chunk, by the script loader's rule outside the web build.
std::string LuaBundle(const std::string& chunk) {
  std::string shortName = chunk;
  const std::string title = XLuaLoader::GetLuaBundleTitle(shortName);
  const bool single = XEngineConst::IsLuaSingleBundle(title).has_value();
  // A single-bundle title gives a bundle per chunk, named by title and chunk; other titles name a
  // bundle that several chunks can share.
  return Lower(single ? title + "_" + shortName + ".lua" + XEngineConst::XBundleExt
                      : title + XEngineConst::XBundleExt);
}

// Cuts at the first dot, not the last, so "login.prefab.json" gives "login". A name without a dot,
// or starting with one, is kept whole.
std::string StemOf(const std::string& file) {
  const std::size_t dot = file.find('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Depth-first search over the dependency map. Meeting a bundle that is still on the current path
// means a cycle; a finished one was searched before and is skipped. Dependencies must be keys of
// the map, or at() throws.
void CheckCycles(const std::map<std::string, Planned>& bundles) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  // The lambda receives itself as an argument, since it cannot name itself in its own body.
  auto visit = [&](auto&& self, const std::string& b) -> void {
    state[b] = 1;
    path.push_back(b);
    for (const std::string& d : bundles.at(b).dependencies) {
      if (state[d] == 1) {
        std::string cycle;
        // The path may begin before the cycle does, so the message starts at d. With the path x,
        // a, b and b depending on a, it reads "a -> b -> a".
        for (auto it = std::find(path.begin(), path.end(), d); it != path.end(); ++it) cycle += *it + " -> ";
        throw PackError("dependency cycle: " + cycle + d);
      }
      if (state[d] == 0) self(self, d);
    }
    path.pop_back();
    state[b] = 2;
  };
  for (const auto& [name, b] : bundles)
    if (state[name] == 0) visit(visit, name);
}

// The shader bundle's shader list ("shaderAsset", XShaderAsset): each shader's declared name and
// its asset path, in content order, unless the content gives its own list.
void AddShaderList(engine::jet::Writer& w, const Planned& planned) {
  const std::string listName = Lower(XEngineConst::ShaderAssetName);
  std::vector<engine::jet::WriteValue> names, files;
  std::set<std::string> seen;
  for (const Item& item : planned.items) {
    // A file with the list's name as its stem, in whatever case, counts as the content's own list,
    // and nothing is generated.
    if (Lower(item.stem) == listName) return;
    if (item.kind != Kind::Record || item.record != AssetKind::Shader) continue;
    const nlohmann::json& j = item.json;
    const std::string shader =
        j.is_object() && j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : item.stem;
    if (!seen.insert(shader).second)
      throw PackError(item.file->path + ": the shader '" + shader + "' is in the shader bundle twice");
    // The two arrays are parallel: the same index must hold a shader's name in one and its asset
    // path in the other.
    names.push_back(engine::jet::WriteValue::String(shader));
    files.push_back(engine::jet::WriteValue::String(item.asset));
  }
  w.AddData(Lower(XEngineConst::LocalAssetResDirPath) + Lower(XEngineConst::BundleName_Shaders) + "/" + listName +
                ".asset",
            "XShaderAsset",
            {{"shaderNameList", engine::jet::WriteValue::Array(std::move(names))},
             {"shaderFileNameList", engine::jet::WriteValue::Array(std::move(files))}});
}

}  // namespace

BuildResult Build(const Content& content, const BuildOptions& options) {
  BuildResult result;
  try {
    // Keyed by path, so the next pass runs in path order whatever order the content was added in,
    // which keeps the order of assets in a bundle repeatable.
    std::map<std::string, const SourceFile*> files;
    for (const SourceFile& f : content.files()) {
      // Refusing an empty path here also lets the loop below call front() on it.
      if (f.path.empty() || f.path.front() == '/' || f.path.find('\\') != std::string::npos)
        throw PackError("'" + f.path + "': a content path is relative and '/'-separated");
      if (!files.emplace(f.path, &f).second) throw PackError("'" + f.path + "' twice");
    }

    std::map<std::string, Planned> bundles;
    // Content path to asset, the table that links resolve through. Files skipped below get no
    // entry, so a link to one of them is refused.
    std::map<std::string, Target> targets;
    for (const auto& [path, file] : files) {
      const std::string lower = Lower(path);
      // Catches a dot at the start of any path part, so "ui/.cache/a.png" is skipped because of
      // its folder.
      if (lower.front() == '.' || lower.find("/.") != std::string::npos) continue;  // hidden
      // Skipped just when the image itself exists: for "a.png.json", dropping five characters
      // leaves "a.png". Without that image the file goes on through the rules below.
      if (EndsWith(lower, ".png.json") && files.count(path.substr(0, path.size() - 5)))
        continue;  // import settings
      const std::size_t slash = path.rfind('/');
      const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
      const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
      const std::string lowerName = Lower(name);
      auto sidecar = [&, &path = path]() -> const SourceFile* {  // a named capture: clang 14
        auto it = files.find(path + ".json");
        return it == files.end() ? nullptr : it->second;
      };

      // Scripts are handled ahead of the folder rule because their bundle name must match what the
      // script loader asks for, not the name formed from the folder.
      if (lower.rfind(XEngineConst::ResDirLuaName + "/", 0) == 0) {
        if (!EndsWith(lowerName, ".lua") && !EndsWith(lowerName, ".pb") && !EndsWith(lowerName, ".bytes"))
          throw PackError(path + ": the Lua tree holds scripts only (.lua, .pb, .bytes)");
        Item item;
        item.file = file;
        // A name ending in ".lua" becomes ".lua.bytes", while one already ending in ".bytes" is
        // kept.
        item.asset = Lower(XEngineConst::LocalAssetResDirPath) + lower +
                     (EndsWith(lowerName, ".bytes") ? "" : ".bytes");
        const std::string bundle = LuaBundle(path.substr(XEngineConst::ResDirLuaName.size() + 1));
        targets[path] = {bundle, item.asset, std::nullopt, {}};
        bundles[bundle].items.push_back(std::move(item));
        bundles[bundle].others = true;
        continue;
      }
      if (dir.empty()) throw PackError(path + ": a file at the top of the content belongs to no bundle");
      const std::string bundle = XUtility::FormatBundleNameByPath(dir, true);
      Planned& planned = bundles[bundle];
      // The formatted bundle name decides, not the folder's own name. The PNGs of such a folder
      // share one target asset and differ by sprite name.
      if (bundle.find(XEngineConst::XSpriteAtlasExt) != std::string::npos) {
        if (!EndsWith(lowerName, XEngineConst::PngExt))
          throw PackError(path + ": an atlas folder holds PNGs only");
        const std::string atlasPath = XResourceUtility::FormatAtlasAssetPath(bundle);
        planned.atlasAsset = Lower(XEngineConst::LocalAssetResDirPath) + Lower(dir) + "/" + atlasPath +
                             XEngineConst::XSpriteAtlasExt;
        planned.atlasTag = atlasPath;
        planned.atlasFolder = dir;
        const std::string sprite = name.substr(0, name.size() - XEngineConst::PngExt.size());
        const SourceFile* settings = sidecar();
        planned.atlas.push_back(
            {sprite, file->bytes, settings ? ParseJson(settings->bytes, settings->path) : nullptr});
        planned.others = true;
        // The tag is set for atlas sprites and left empty for other targets; the dependency pass
        // tests it for late binding.
        targets[path] = {bundle, planned.atlasAsset, sprite, atlasPath};
        continue;
      }
      Item item;
      item.file = file;
      item.asset = Lower(XEngineConst::LocalAssetResDirPath) + lower;
      item.stem = StemOf(name);
      for (const Description& d : kDescriptions) {
        if (EndsWith(lowerName, d.suffix)) {
          item.kind = d.kind;
          item.record = d.record;
          item.asset.resize(item.asset.size() - 5);  // without ".json"
          item.json = ParseJson(file->bytes, path);
          break;
        }
      }
      // Descriptions keep the kind set above. The rest are told apart by extension, and what
      // matches neither rule stays Text.
      if (item.json.is_null()) {
        if (EndsWith(lowerName, XEngineConst::PngExt)) {
          item.kind = Kind::Texture;
          item.sidecar = sidecar();
        } else if (EndsWith(lowerName, ".csv")) {
          item.kind = Kind::Table;
        }
      }
      (item.kind == Kind::Scene ? planned.scenes : planned.others) = true;
      targets[path] = {bundle, item.asset, std::nullopt, {}};
      planned.items.push_back(std::move(item));
    }

    // Dependencies, from the links of every description.
    const std::string manifestName = XEngineConst::ResManifestResBundleName;
    for (auto& [name, planned] : bundles) {
      if (name == manifestName && options.manifest) throw PackError(name + ": the manifest bundle's name");
      // This has to wait until the sorting loop is done, as the files of a bundle arrive one by
      // one and either flag may be set late.
      if (planned.scenes && planned.others)
        throw PackError(name + ": a bundle of scenes holds nothing else (streamed-scene bundle)");
      for (const Item& item : planned.items) {
        std::vector<std::string> links;
        CollectLinks(item.json, links);
        for (const std::string& link : links) {
          auto it = targets.find(link);
          if (it == targets.end())
            throw PackError(item.file->path + ": links '" + link + "', which the content does not hold");
          // A late-bound sprite link adds no dependency, since it names the atlas by tag. A link
          // within the same bundle adds none either, so CheckCycles meets no bundle that depends
          // on itself.
          const bool late = options.lateBoundAtlases && !it->second.atlasTag.empty();
          if (it->second.bundle != name && !late) planned.dependencies.insert(it->second.bundle);
        }
      }
    }
    CheckCycles(bundles);

    for (auto& [name, planned] : bundles) {
      engine::jet::Writer w(name);
      w.SetStreamedScene(planned.scenes);
      // The writer hands out the link numbers, and they must exist before the descriptions are
      // converted, because the context passes them on to the link conversion.
      std::map<std::string, std::uint32_t> depIndex;
      for (const std::string& d : planned.dependencies) depIndex[d] = w.AddDependency(d);
      for (const Item& item : planned.items) {
        // Fresh for each item, so errors name the right source file. The object and component
        // tables stay null here; ToTree takes the context by value, so changes it makes do not
        // come back.
        LinkContext ctx;
        ctx.targets = &targets;
        ctx.bundle = name;
        ctx.dependencies = &depIndex;
        ctx.where = item.file->path;
        ctx.lateAtlases = options.lateBoundAtlases;
        const nlohmann::json& j = item.json;
        switch (item.kind) {
          case Kind::Text:
            w.AddText(item.asset, item.file->bytes);
            break;
          case Kind::Texture:
            w.AddTexture(item.asset,
                         TextureOf(item.file->bytes,
                                   item.sidecar ? ParseJson(item.sidecar->bytes, item.sidecar->path)
                                                : nlohmann::json(),
                                   item.file->path));
            break;
          case Kind::Table:
            w.AddData(item.asset, "XConfTabAsset", ConfTable(item.stem, item.file->bytes, item.file->path));
            break;
          case Kind::Template:
            if (!j.is_object()) throw PackError(item.file->path + ": a template needs a JSON object");
            w.AddTemplate(item.asset, ToTree({&j}, ctx, false));
            break;
          case Kind::Scene: {
            if (!j.is_object() || (j.contains("objects") && !j["objects"].is_array()))
              throw PackError(item.file->path + ": a scene needs {\"name\", \"objects\": [...]}");
            std::vector<const nlohmann::json*> roots;
            // A scene without "objects" is accepted and gets no roots. The pointers refer into
            // item.json, which stays in place during the call.
            if (j.contains("objects"))
              for (const auto& o : j["objects"]) roots.push_back(&o);
            const std::string scene =
                j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : item.stem;
            w.AddScene(item.asset, scene, ToTree(roots, ctx, true));
            break;
          }
          case Kind::Material: {
            if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string())
              throw PackError(item.file->path + ": a material needs a shader name");
            std::vector<std::string> keywords;
            if (j.contains("keywords")) {
              if (!j["keywords"].is_array()) throw PackError(item.file->path + ": 'keywords' needs an array");
              for (const auto& k : j["keywords"]) {
                if (!k.is_string()) throw PackError(item.file->path + ": a keyword needs a string");
                keywords.push_back(k.get<std::string>());
              }
            }
            // Missing properties are passed as JSON null instead of being refused; the fields of a
            // data asset are treated the same way.
            w.AddMaterial(item.asset, j["shader"].get<std::string>(), keywords,
                          ToBlock(j.contains("properties") ? j["properties"] : nlohmann::json(), ctx));
            break;
          }
          case Kind::Data:
            if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
              throw PackError(item.file->path + ": a data asset needs a type");
            w.AddData(item.asset, j["type"].get<std::string>(),
                      ToBlock(j.contains("fields") ? j["fields"] : nlohmann::json(), ctx));
            break;
          case Kind::Record:
            w.AddRecord(item.asset, item.record, ToBlock(j, ctx));
            break;
        }
      }
      // The list is made while the shader bundle is written, so content without that folder gets
      // no list.
      if (name == XEngineConst::BundleName_Shaders + XEngineConst::XBundleExt) AddShaderList(w, planned);
      if (!planned.atlas.empty()) {
        PackedAtlas atlas = PackAtlas(planned.atlas, planned.atlasFolder);
        w.AddAtlas(planned.atlasAsset, planned.atlasTag, atlas.sprites, atlas.texture);
      }
      try {
        // The outer catch takes PackError alone, so an std::invalid_argument from the writer would
        // leave Build. Converting it also adds the bundle's name.
        result.bundles.push_back({name, w.Finish()});
      } catch (const std::invalid_argument& e) {
        throw PackError(name + ": " + e.what());
      }
    }

    if (options.manifest) {
      std::vector<engine::jet::WriteManifestEntry> entries;
      std::map<std::string, std::uint32_t> position;
      // The right side is evaluated before operator[] inserts the key, so numbering starts at 0.
      // The numbers are positions in entries, which is filled in the same order.
      for (const Bundle& b : result.bundles) position[b.name] = static_cast<std::uint32_t>(position.size());
      for (const Bundle& b : result.bundles) {
        engine::jet::WriteManifestEntry e;
        e.name = b.name;
        // The CRC as stored in the bundle's head, four bytes from offset 20, lowest first: 78 56
        // 34 12 reads as 0x12345678.
        e.crc = static_cast<std::uint32_t>(b.bytes[20]) | static_cast<std::uint32_t>(b.bytes[21]) << 8 |
                static_cast<std::uint32_t>(b.bytes[22]) << 16 | static_cast<std::uint32_t>(b.bytes[23]) << 24;
        // Taken over the finished bytes, head included, so it has to follow Finish.
        e.hash = XMd5::Digest(b.bytes);
        for (const std::string& d : bundles.at(b.name).dependencies) e.dependencies.push_back(position.at(d));
        entries.push_back(std::move(e));
      }
      engine::jet::Writer w(manifestName);
      w.AddManifest("AssetBundleManifest", entries);
      result.bundles.push_back({manifestName, w.Finish()});
      // Moves the appended manifest to its place by name. The positions were taken before and do
      // not count the manifest, so sorting cannot upset them.
      std::sort(result.bundles.begin(), result.bundles.end(),
                [](const Bundle& a, const Bundle& b) { return a.name < b.name; });
    }
  } catch (const PackError& e) {
    result.error = e.what();
    // Drops the bundles finished before the failure, so a result with an error holds none.
    result.bundles.clear();
  }
  return result;
}

// Stops at the first failure and leaves the bundles already replaced. A failed build has no
// bundles, so for it this just makes the folder and returns true; test the result first. Files of
// earlier builds that are no longer produced stay in the folder.
bool WriteFolder(const BuildResult& result, const std::string& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  for (const Bundle& b : result.bundles) {
    // Written beside and renamed over, so a reader never sees half a bundle.
    const fs::path target = fs::path(folder) / b.name;
    // In the same folder, so the rename does not cross file systems. The ".tmp" ending keeps a
    // leftover out of VerifyFolder, which picks files by the bundle extension.
    const fs::path temp = fs::path(folder) / ("." + b.name + ".tmp");
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(b.bytes.data()), static_cast<std::streamsize>(b.bytes.size()));
      // Pushes out buffered data so that the test below sees a failed write. The enclosing block
      // then closes the file before it is renamed.
      out.flush();
      if (!out) {
        error = "cannot write " + temp.string();
        return false;
      }
    }
    fs::rename(temp, target, ec);
    if (ec) {
      error = "cannot write " + target.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace jetpack
