/*
 * Looks up single cells of a configuration table by row key and column name, with nullopt for
 * whatever is absent, and empties the table.
 */
#include "res/XConfTabAsset.h"

std::optional<std::string> XConfTabAsset::GetConfTabVal(const std::string& rowKey,
                                                        const std::string& colName) const {
  if (!confTabCols || !confTabRows) return std::nullopt;
  std::shared_ptr<XConfAssetRow> row;
  if (!confTabRows->TryGetValue(rowKey, row) || !row) return std::nullopt;
  const int32_t col = confTabCols->FindIndexByKey(colName);
  // A row may hold fewer values than the table has columns, so the index is checked against this
  // row.
  if (col < 0 || static_cast<std::size_t>(col) >= row->rowVals.size()) return std::nullopt;
  return row->rowVals[static_cast<std::size_t>(col)];
}

void XConfTabAsset::Clear() {
  confName.reset();
  confTabCols.reset();
  confTabRows.reset();
}
