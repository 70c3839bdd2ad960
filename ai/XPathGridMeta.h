#pragma once
// The authored path grid: a component on the grid's scene object holding the grid's size, its
// cell size and the authored cells (a cell without an entry is blocked), with a key map from cell
// position to entry.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "foundation/XUtility.h"

// One authored cell, stored with the scene.
struct XPathGridCellMeta {
  uint64_t cellKey = 0;
  int32_t cellX = 0;       // column, 1 to gridCol
  int32_t cellY = 0;       // row, 1 to gridRow
  float cellCost = -1.0f;  // below 0 blocked; 0 open; above 0 open, leaving it costs that much more
  uint32_t cellLayer = 0;  // layer bits for the scripts

  static constexpr uint64_t MakeCellKey(int32_t x, int32_t y) {
    return XUtility::MakeKey64(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }
  bool IsCellClosed() const { return cellCost < 0; }
  void ResetCellClosed(int32_t x, int32_t y) {
    cellX = x;
    cellY = y;
    cellKey = MakeCellKey(x, y);
    cellCost = -1.0f;
    cellLayer = 0;
  }
};

class XPathGridMeta : public engine::MonoBehaviour {
 public:
  int32_t gridRow = 11;  // rows (y)
  int32_t gridCol = 7;   // columns (x)
  float cellSize = 5.0f;
  std::vector<XPathGridCellMeta> cellMetas;
  std::unordered_map<uint64_t, int32_t> cellMetaIndexDict;  // key -> position in cellMetas

  // Rebuilds the key map in list order. Two entries with one key: the error
  // "cellMetas key duplicate | {key}", the first entry kept, false.
  bool InitGridCellIndexDict();

  int32_t FindCellMetaIndex(uint64_t key) const;
  int32_t FindCellMetaIndex(int32_t x, int32_t y) const {
    return FindCellMetaIndex(XPathGridCellMeta::MakeCellKey(x, y));
  }
  // The entry, or null; valid until the list changes.
  const XPathGridCellMeta* FindCellMeta(uint64_t key) const;
  const XPathGridCellMeta* FindCellMeta(int32_t x, int32_t y) const {
    return FindCellMeta(XPathGridCellMeta::MakeCellKey(x, y));
  }

 protected:
  void Awake() override { InitGridCellIndexDict(); }
  std::shared_ptr<engine::Component> Clone() const override;
};
