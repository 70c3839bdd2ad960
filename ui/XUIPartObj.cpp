/*
 * Empties the part model and reads attribute texts. Clearing runs depth first: a node clears the
 * nodes it holds before dropping them, so one that is still shared elsewhere is left empty too.
 */
#include "ui/XUIPartObj.h"

namespace XUIEditor::UIPart {

// The recursion keeps no record of visited nodes, so the tree must not contain a cycle. The node's
// type, root link and callback stay as they are.
void XUIPartObj::ClearUIPartObj() {
  for (const XUIPartObjPtr& child : childObjs.values())
    if (child) child->ClearUIPartObj();
  for (const XUIPartObjPtr& element : objList)
    if (element) element->ClearUIPartObj();
  for (const XUIPartObjPtr& attr : objDict.values())
    if (attr) attr->ClearUIPartObj();
  childObjs.Clear();
  objList.clear();
  objDict.Clear();
  objStr.clear();
}

void XUIPartObj::ClearUIPartChildObjs() {
  for (const XUIPartObjPtr& child : childObjs.values())
    if (child) child->ClearUIPartObj();
  childObjs.Clear();
}

std::optional<std::string> XUIPartObj::GetStrByKey(const std::string& k) const {
  const XUIPartObjPtr node = objDict.GetValueByKey(k);
  // An attribute whose text is empty gives an empty string, not none.
  if (!node) return std::nullopt;
  return node->objStr;
}

std::optional<std::string> XUIPartObj::GetStrByKey(XUIPartAttrType k) const {
  return GetStrByKey(std::string(XUIPartAttrTypeName(k)));
}

void XUIPartKeyMaker::ClearKeySlots() {
  keyIntCurMaxVal = 0;
  keyIntSlots.clear();
}

void XUIPartGroup::ClearUIPartGroup() {
  // A group node loses only its child parts; its own text and attributes remain.
  for (const XUIPartObjPtr& group : partsSortByGroups.values())
    if (group) group->ClearUIPartChildObjs();
  partsSortByGroups.Clear();
}

void XUIPartFile::ClearUIPartFile(bool bClearPath) {
  ClearUIPartObj();
  partFileGridNine.ClearUIPartGridNine();
  partFileGroup.ClearUIPartGroup();
  partFileKeyMaker.ClearKeySlots();
  if (bClearPath) {
    partFilePath.clear();
    partFileName.clear();
    partFileTitle.clear();
    partFileDirPath.clear();
  }
  partFileVersion.clear();
  partFileType = XUIPartType::none;
  partFileStretch = XUIStretch::None;
  partFileAnchorH = XUIAnchorH::None;
  partFileAnchorV = XUIAnchorV::None;
  partFileWH = {0, 0};
}

}  // namespace XUIEditor::UIPart
