/*
 * Translates an attribute enumerator into its key text through a table indexed by the enumerator's
 * number. For example, _k is number 4 and reads the fifth entry, "_k".
 */
#include "ui/XUIPartTypes.h"

namespace XUIEditor::UIPart {

std::string_view XUIPartAttrTypeName(XUIPartAttrType t) {
  // The order must match the enumeration exactly, including odd spellings such as
  // labelOutlineYOffsset. An entry too many fails to compile, but one too few goes unnoticed and
  // leaves an empty name at the end.
  static constexpr std::string_view kNames[kXUIPartAttrTypeCount] = {
      "none", "_ver", "_t", "_n", "_k", "_v", "_g", "_c", "_wh", "_xy", "display", "gridNine", "zz_ugly",
      "zz_played", "zz_hidden", "zz_locked", "zz_foldout", "zz_fileShowGroupBounds",
      "zz_fileDisableGroupWorker", "zz_groupAutoBounds", "alignF", "alignH", "alignV", "scriptSrc",
      "notVisible", "btnMode", "btnLabelPadding", "listMode", "listPadding", "listItemSrc", "listCellSize",
      "listSpacing", "listPerLine", "listDataCount", "partlinkSrc", "partlinkCover", "imgSrc", "imgRaycast",
      "imgAspect", "imgBorder", "imgType", "imgFillMethod", "imgFillOrigin", "imgFillAmount", "effectSrc",
      "modelSrc", "spineSrc", "labelText", "labelCharacterSpace", "labelWordsSpace", "labelLineSpace",
      "labelBold", "labelIncline", "labelUnderLine", "labelOutline", "labelOutlineYOffsset",
      "labelOutlineDilate", "labelUnderlay", "labelUnderlayYOffsset", "labelUnderlayDilate", "labelGradient",
      "labelGradientColorTop", "labelGradientColorDown", "labelAlignH", "labelAlignV", "labelAutoSize",
      "labelDisableWrapping", "fontColor", "fontSize", "inputPlaceholderColor", "sliderInteractable",
      "sliderBgImgSrc", "sliderFillImgSrc", "sliderFillPadding", "sliderDirection", "sliderShowHandle",
      "sliderHandleImgSrc", "tabListSrc", "tabListCount", "tabListNames", "tabListPos", "partButtonCover",
  };
  const int i = static_cast<int>(t);
  // A number cast from outside, such as -1 or 82, gives an empty view instead of reading past the
  // table.
  return i >= 0 && i < kXUIPartAttrTypeCount ? kNames[i] : std::string_view();
}

}  // namespace XUIEditor::UIPart
