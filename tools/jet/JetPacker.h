#pragma once
// The bundle packer: builds .jet bundles and their manifest from a content folder (or the same
// content held in memory, as the tests give it). Deterministic: the same content gives the same
// bytes (no time stamps), so an update downloads only the bundles that changed.
//
// Content rules, by the path of each file below the content root ('/'-separated):
// - lua/<dir>/<name>.lua (and .pb, .bytes): a script chunk, the asset "assets/res/lua/<dir>/
//   <name>.lua.bytes" of the Lua bundle the script loader asks for: one bundle per folder
//   ("lua.jet", "lua_<dir>.jet"), one per chunk under the single-bundle titles.
// - every other file belongs to the bundle of its folder, named by FormatBundleNameByPath of the
//   folder's path ("ui/login" -> "ui_login.jet"); files at the top belong to no bundle and are
//   refused. Its asset name is "assets/res/" + its path, lower-cased, a description's ".json"
//   dropped. By extension:
//     .png                      texture; beside it "<name>.png.json" may give {"format":
//                               "RGBA32"|"RGB24"|"ARGB32"|"Alpha8", "mipmaps": bool, "filter":
//                               "Point"|"Bilinear"|"Trilinear", "wrap": "Repeat"|"Clamp"|
//                               "Mirror"|"MirrorOnce"}
//     .csv                      configuration table (data asset "XConfTabAsset"): the first row
//                               names the columns, each further row's first cell is its key
//     .prefab.json              object template: {"name", "active", "layer", "tag",
//                               "transform": {"localPosition": [x,y,z], "localRotation":
//                               [x,y,z,w], "localScale": [x,y,z]}, "components": [{"type",
//                               "enabled", "fields": {...}}], "children": [objects...]}
//     .scene.json               scene: {"name", "objects": [root objects...]}; a folder of
//                               scenes is a streamed-scene bundle and holds nothing else
//     .mat.json                 material: {"shader", "keywords": [...], "properties": {...}}
//     .asset.json               data asset: {"type", "fields": {...}}
//     .audio.json, .video.json, .controller.json, .shader.json, .shadervariants.json
//                               audio clip, video clip, animation controller, shader, shader
//                               variant collection: the object is the record's fields; a
//                               shader's are {"name", "properties": [declared names],
//                               "passCount": n}
// - the shader bundle (folder "a__003_shaders", XEngineConst::BundleName_Shaders) gets its shader
//   list, the data asset "shaderAsset" of type "XShaderAsset": every shader's name (its "name",
//   else its file stem) with its asset path, in content order, unless the folder holds its own
//   "shaderAsset.asset.json"; a shader name there twice is refused.
//     anything else             text asset (its bytes)
// - a folder whose bundle name is an atlas's ("ui/texx2d/icons" -> "ui_texx2d_icons.
//   spriteatlas.jet") packs its PNGs into one sprite atlas: the asset "<folder>/<atlas asset
//   path>.spriteatlas" (the asset path is FormatAtlasAssetPath of the bundle name, also the
//   tag), one sprite per PNG named by its file name without ".png"; "<name>.png.json" may give
//   {"pivot": [x,y], "border": [left,bottom,right,top], "pixelsPerUnit": n}.
// Field values: JSON booleans, numbers (whole ones are ints), strings, null, arrays and objects
// (records) as they are; {"int"|"long"|"float"|"double": n}, {"vector2"|"vector3"|"vector4"|
// "color"|"rect": [...]} for typed values; {"object": "<path>"} links an object of the same tree
// by its path from the root ("" the root itself, "Item/Icon"; in a scene from a root object,
// "Map/Tiles"), with "component": "<type>" one of its components; {"asset": "<content path>"}
// links an asset of the content (a PNG of an atlas folder links that sprite of the atlas; with
// the late-bound option the link names the atlas by tag and the sprite by name, {"lateAtlas",
// "lateSprite"}, and the atlas bundle is no dependency: the engine asks for the atlas when the
// template is loaded).
// Links to other bundles make them dependencies; a link to what the content does not hold, a
// dependency cycle and an asset name twice in a bundle are refused.
//
// The manifest bundle (XEngineConst::ResManifestResBundleName, "a__002_res.jet") holds the asset
// "AssetBundleManifest": every other bundle with its CRC, the MD5 of its bytes as its hash and
// its direct dependencies.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jetpack {

struct SourceFile {
  std::string path;  // relative to the content root, '/'-separated
  std::vector<std::uint8_t> bytes;
};

class Content {
 public:
  void Add(std::string path, std::vector<std::uint8_t> bytes);
  void Add(std::string path, std::string_view text);
  // Every regular file below the folder; false with the error when it cannot be read.
  bool AddFolder(const std::string& root, std::string& error);
  const std::vector<SourceFile>& files() const { return mFiles; }

 private:
  std::vector<SourceFile> mFiles;
};

struct Bundle {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct BuildResult {
  std::vector<Bundle> bundles;  // by name; the manifest bundle among them
  std::string error;            // empty on success
  explicit operator bool() const { return error.empty(); }
  const Bundle* Find(std::string_view name) const;
};

struct BuildOptions {
  bool manifest = true;
  // Sprite links into atlas folders are late-bound.
  bool lateBoundAtlases = false;
};

BuildResult Build(const Content& content, const BuildOptions& options = {});
// Writes each bundle into the folder under its name (replacing a file of that name).
bool WriteFolder(const BuildResult& result, const std::string& folder, std::string& error);

// A bundle's problems: the container's checks, its CRC against its head, every image decoding;
// empty when sound.
std::string VerifyBundle(std::span<const std::uint8_t> bytes);
// Every .jet file of the folder, and the manifest's records (CRC, hash, dependencies) against
// the bundles beside it; one line per problem.
std::vector<std::string> VerifyFolder(const std::string& folder);
// A listing: the head, then one line per asset (kind, name, size).
std::string ListBundle(std::span<const std::uint8_t> bytes);

}  // namespace jetpack
