/*
 * Defines the texts of the resource tags, one shared copy of each, and tells by exact,
 * case-sensitive comparison whether a given tag is one of the presets.
 */
#include "res/XResourceTag.h"

#include <array>

const std::string XResourceTag::RESOURCE_TAG_UNDEFINED = "undefined";
const std::string XResourceTag::RESOURCE_TAG_GAME = "game";
const std::string XResourceTag::RESOURCE_TAG_LUA = "lua";
const std::string XResourceTag::RESOURCE_TAG_UI = "ui";
const std::string XResourceTag::RESOURCE_TAG_SCENE = "scene";
const std::string XResourceTag::RESOURCE_TAG_STAGE = "stage";
const std::string XResourceTag::RESOURCE_TAG_BATTLE = "battle";
const std::string XResourceTag::RESOURCE_TAG_PRELOAD = "preload";
const std::string XResourceTag::RESOURCE_TAG_PREDOWN = "predown";
const std::string XResourceTag::RESOURCE_TAG_PREDOWN_WAIT = "predown_wait";
const std::string XResourceTag::RESOURCE_TAG_LIGHTMAP = "lightmap";

bool XResourceTag::IsPresetResTag(const std::string& tag) {
  // Literals, not the constants above: a change to one of these five texts has to be made in both
  // places.
  static const std::array<const char*, 5> kPreset = {"game", "lua", "preload", "predown", "predown_wait"};
  if (tag.empty()) return false;
  for (const char* p : kPreset)
    if (tag == p) return true;
  return false;
}
