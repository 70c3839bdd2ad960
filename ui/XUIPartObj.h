#pragma once
// The in-memory model of UI part files (the authoring side's documents that describe a window or
// a reusable part as a tree of attribute nodes): the nodes, the part file, its key maker, its
// group and nine-slice lists. The player keeps the records and their clearing; it reads and
// writes no part files.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RectOffset.h"
#include "engine/Vector.h"
#include "ui/XUIPartKeyValList.h"
#include "ui/XUIPartTypes.h"

namespace XUIEditor::UIPart {

class XUIPartFile;
class XUIPartObj;
using XUIPartObjPtr = std::shared_ptr<XUIPartObj>;

// A node of the attribute tree: a text (String), attributes by name (Object), elements (Array),
// and child parts by key.
class XUIPartObj {
 public:
  using OnPartObjRectChanged = std::function<void(const std::string& partKey)>;

  static inline const std::string attrPrefix_Editor = "zz_";
  static inline bool vectorToInteger = true;
  static inline const engine::RectOffset RectOffsetZero{0, 0, 0, 0};

  virtual ~XUIPartObj() = default;

  // Every child part, element and attribute node cleared (each recursively), the three
  // containers emptied and the text made empty.
  void ClearUIPartObj();
  // Every child part cleared and the child list emptied.
  void ClearUIPartChildObjs();
  const std::string& GetStr() const { return objStr; }
  // The text of the attribute node, or none when it has no such attribute.
  std::optional<std::string> GetStrByKey(const std::string& k) const;
  std::optional<std::string> GetStrByKey(XUIPartAttrType k) const;
  // The "_k" attribute.
  std::optional<std::string> GetPartKey() const { return GetStrByKey(XUIPartAttrType::_k); }

  OnPartObjRectChanged onPartObjRectChanged;
  std::weak_ptr<XUIPartObj> rootObj;
  XUIPartObjType objType = XUIPartObjType::None;
  XUIPartKeyValList<std::string, XUIPartObjPtr> objDict;
  std::vector<XUIPartObjPtr> objList;
  std::string objStr;
  XUIPartKeyValList<std::string, XUIPartObjPtr> childObjs;
};

// The allocator of numeric part keys.
class XUIPartKeyMaker {
 public:
  // Current maximum 0 and every slot freed.
  void ClearKeySlots();

  int keyIntGrowSize = 0;
  int keyIntCurMaxVal = 0;
  std::map<int, bool> keyIntSlots;
};

// A part file's groups, by group name.
class XUIPartGroup {
 public:
  // Every group node's child parts cleared, and the list emptied.
  void ClearUIPartGroup();

  std::weak_ptr<XUIPartFile> partFile;
  XUIPartKeyValList<std::string, XUIPartObjPtr> partsSortByGroups;
};

// A part file's nine-slice settings, by image key.
class XUIPartGridNine {
 public:
  void ClearUIPartGridNine() { imgGridNineList.Clear(); }

  std::weak_ptr<XUIPartFile> partFile;
  XUIPartKeyValList<std::string, XUIPartObjPtr> imgGridNineList;
};

// One part file.
class XUIPartFile : public XUIPartObj {
 public:
  // The node, the nine-slice list, the groups and the key maker cleared; with bClearPath the
  // path, name, title and folder too; the version, type, stretch and anchors back to none and the
  // size to (0, 0).
  void ClearUIPartFile(bool bClearPath);

  std::string partFilePath, partFileName, partFileTitle, partFileDirPath, partFileVersion;
  XUIPartType partFileType = XUIPartType::none;
  XUIStretch partFileStretch = XUIStretch::None;
  XUIAnchorH partFileAnchorH = XUIAnchorH::None;
  XUIAnchorV partFileAnchorV = XUIAnchorV::None;
  engine::Vector2 partFileWH;
  XUIPartKeyMaker partFileKeyMaker;
  XUIPartGroup partFileGroup;
  XUIPartGridNine partFileGridNine;
};

}  // namespace XUIEditor::UIPart
