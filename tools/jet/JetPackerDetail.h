#pragma once
// The packer's parts: descriptions (JSON) to the container writer's values, atlas packing and
// configuration tables from CSV.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bundle/JetWriter.h"

namespace jetpack::detail {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where an asset of the content lives: its bundle, its name there, and a sprite of an atlas.
struct Target {
  std::string bundle;
  std::string asset;
  std::optional<std::string> sub;
  std::string atlasTag;  // a sprite of an atlas: the atlas's tag
};

// What links in one description resolve through.
struct LinkContext {
  const std::map<std::string, Target>* targets = nullptr;              // content path -> asset
  std::string bundle;                                                  // the bundle being written
  const std::map<std::string, std::uint32_t>* dependencies = nullptr;  // bundle -> link number
  // Inside an object tree: object path -> index, and each object's component types in order.
  const std::map<std::string, std::int32_t>* objects = nullptr;
  const std::vector<std::vector<std::string>>* components = nullptr;
  std::string where;  // the source file, for errors
  bool lateAtlases = false;  // sprite links name the atlas by tag, left unbound
};

nlohmann::json ParseJson(const std::vector<std::uint8_t>& bytes, const std::string& where);
// The content paths that a description links, in order of appearance.
void CollectLinks(const nlohmann::json& j, std::vector<std::string>& out);

engine::jet::WriteValue ToValue(const nlohmann::json& j, const LinkContext& ctx);
engine::jet::WriteBlock ToBlock(const nlohmann::json& object, const LinkContext& ctx);
// The objects of a template (one root) or a scene (roots), parents first.
std::vector<engine::jet::WriteObject> ToTree(const std::vector<const nlohmann::json*>& roots, LinkContext ctx,
                                             bool scene);

struct AtlasSprite {
  std::string name;
  std::vector<std::uint8_t> png;
  nlohmann::json settings;  // the sprite's .png.json, or null
};
struct PackedAtlas {
  std::vector<engine::jet::WriteSprite> sprites;
  engine::jet::WriteTexture texture;
};
PackedAtlas PackAtlas(const std::vector<AtlasSprite>& sprites, const std::string& where);

engine::jet::WriteTexture TextureOf(const std::vector<std::uint8_t>& png, const nlohmann::json& settings,
                                    const std::string& where);

// The fields of an XConfTabAsset from CSV text.
engine::jet::WriteBlock ConfTable(const std::string& name, const std::vector<std::uint8_t>& csv,
                                  const std::string& where);

}  // namespace jetpack::detail
