#pragma once
// XResourceTag: the resource tags that name resource groups. The five preset tags are never
// replaced by the tag rules of a new bundle record.

#include <string>

class XResourceTag {
 public:
  static const std::string RESOURCE_TAG_UNDEFINED;     // "undefined"
  static const std::string RESOURCE_TAG_GAME;          // "game"
  static const std::string RESOURCE_TAG_LUA;           // "lua"
  static const std::string RESOURCE_TAG_UI;            // "ui"
  static const std::string RESOURCE_TAG_SCENE;         // "scene"
  static const std::string RESOURCE_TAG_STAGE;         // "stage"
  static const std::string RESOURCE_TAG_BATTLE;        // "battle"
  static const std::string RESOURCE_TAG_PRELOAD;       // "preload"
  static const std::string RESOURCE_TAG_PREDOWN;       // "predown"
  static const std::string RESOURCE_TAG_PREDOWN_WAIT;  // "predown_wait"
  static const std::string RESOURCE_TAG_LIGHTMAP;      // "lightmap"

  // False for an empty tag; otherwise whether it is "game", "lua", "preload", "predown" or
  // "predown_wait".
  static bool IsPresetResTag(const std::string& tag);
};
