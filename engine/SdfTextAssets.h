#pragma once
// The data assets of the signed-distance-field text renderer that bundles carry: its settings,
// its font assets and its sprite assets, with the fields the text components read. The renderer
// itself (layout, glyph atlases, drawing) is not here. The fallback lists are shared objects:
// one list can serve a font as its fallback table and the settings as their global list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataAsset.h"
#include "engine/Material.h"
#include "engine/SdfFontMetrics.h"

namespace engine {

class SdfFontAsset;
class SdfSpriteAsset;

using SdfFontList = std::vector<std::shared_ptr<SdfFontAsset>>;

class SdfFontAsset : public DataAsset {
 public:
  using DataAsset::DataAsset;
  // Fonts searched in order for a character this one lacks.
  std::shared_ptr<SdfFontList> fallbackFontAssetTable = std::make_shared<SdfFontList>();
  // Advances and line height at metrics.pointSize; a code point without an advance is missing.
  SdfFontMetrics metrics;
  std::shared_ptr<Material> material;

  bool HasCharacter(std::uint32_t code) const { return metrics.advances.count(code) != 0; }
};

// The emoji and icon sprites that texts place inline.
class SdfSpriteAsset : public DataAsset {
 public:
  using DataAsset::DataAsset;
};

class SdfTextSettings : public DataAsset {
 public:
  using DataAsset::DataAsset;
  // Fonts searched after a text's own font and its fallback table.
  std::shared_ptr<SdfFontList> fallbackFontAssets = std::make_shared<SdfFontList>();
  std::shared_ptr<SdfSpriteAsset> defaultSpriteAsset;
  // The font a text made without one takes.
  std::shared_ptr<SdfFontAsset> defaultFontAsset;
  // Shown for a sprite character that no sprite asset has.
  std::uint32_t missingCharacterSpriteUnicode = 0;

  // The settings in force for every text (none until set).
  static std::shared_ptr<SdfTextSettings>& instance() {
    static std::shared_ptr<SdfTextSettings> current;
    return current;
  }
};

// The renderer's font engine: glyph tables built from font assets on demand. Only its state is
// kept here; initialising again after a destroy starts with empty tables.
class SdfFontEngine {
 public:
  static void InitializeFontEngine() {
    State().initialized = true;
    ++State().generation;
  }
  static void DestroyFontEngine() { State().initialized = false; }
  static bool isInitialized() { return State().initialized; }
  // Counts initialisations (tests read it to see a reset).
  static int generation() { return State().generation; }

 private:
  struct EngineState {
    bool initialized = false;
    int generation = 0;
  };
  static EngineState& State() {
    static EngineState s;
    return s;
  }
};

}  // namespace engine
