#pragma once
// XConfTabAsset: a configuration table that the build tools write into bundles: named columns
// and keyed rows of text values; value i of a row belongs to column i, the column's position in
// the ordered column dictionary. Not script-visible. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DataAsset.h"
#include "foundation/XKeyValDict.h"

class XConfAssetCol {
 public:
  std::string colName;
};

class XConfAssetRow {
 public:
  std::string rowKey;
  std::vector<std::string> rowVals;
};

class XConfTabAsset : public engine::DataAsset {
 public:
  using Cols = XKeyValDict<std::string, std::shared_ptr<XConfAssetCol>>;
  using Rows = XKeyValDict<std::string, std::shared_ptr<XConfAssetRow>>;

  std::optional<std::string> confName;
  std::shared_ptr<Cols> confTabCols;
  std::shared_ptr<Rows> confTabRows;

  // The cell, or none when a table is missing, the row or the column is unknown, or the row has
  // no value at the column's index.
  std::optional<std::string> GetConfTabVal(const std::string& rowKey, const std::string& colName) const;
  // Empties the asset: the name and both tables become null.
  void Clear();
};
