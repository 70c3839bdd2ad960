/*
 * Copies the authored grid and finds its cells by key. Lookups go through a map to a position in
 * cellMetas, so the map has to be rebuilt after the list changes.
 */
#include "ai/XPathGridMeta.h"

#include "foundation/XLog.h"

std::shared_ptr<engine::Component> XPathGridMeta::Clone() const {
  auto copy = std::make_shared<XPathGridMeta>();
  copy->gridRow = gridRow;
  copy->gridCol = gridCol;
  copy->cellSize = cellSize;
  // The key map is not copied; the copy's Awake builds it from this list.
  copy->cellMetas = cellMetas;
  return copy;
}

bool XPathGridMeta::InitGridCellIndexDict() {
  cellMetaIndexDict.clear();
  cellMetaIndexDict.reserve(cellMetas.size());
  bool unique = true;
  for (size_t i = 0; i < cellMetas.size(); ++i) {
    // emplace keeps an existing key: for keys A, B, A the map holds A at 0 and B at 1, and the
    // third entry is logged.
    if (!cellMetaIndexDict.emplace(cellMetas[i].cellKey, static_cast<int32_t>(i)).second) {
      XLog::LogError("cellMetas key duplicate | ", cellMetas[i].cellKey);
      unique = false;
    }
  }
  return unique;
}

int32_t XPathGridMeta::FindCellMetaIndex(uint64_t key) const {
  auto it = cellMetaIndexDict.find(key);
  return it == cellMetaIndexDict.end() ? -1 : it->second;
}

const XPathGridCellMeta* XPathGridMeta::FindCellMeta(uint64_t key) const {
  const int32_t index = FindCellMetaIndex(key);
  // The map may be stale when the scripts replaced the list.
  if (index < 0 || static_cast<size_t>(index) >= cellMetas.size()) return nullptr;
  return &cellMetas[static_cast<size_t>(index)];
}
