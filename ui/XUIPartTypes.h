/*
 * Defines the numbered kinds, layout choices and attributes that the UI part model is described
 * with. In each enumeration zero stands for none. Attributes are also looked up by name, so their
 * enumeration, the count and the name table have to change together.
 */
#pragma once
// The enumerations of the UI part model. An attribute's key in a node's attribute list is the
// attribute enumerator's own name (XUIPartAttrTypeName).

#include <cstdint>
#include <string_view>

namespace XUIEditor::UIPart {

enum class XUIPartObjType { None = 0, String = 1, Object = 2, Array = 3 };

enum class XUIPartType {
  none = 0, uisettings = 1, uipart = 2, partlink = 3, group = 4, image = 5, button = 6, label = 7, input = 8,
  list = 9, tab = 10, progress = 11, effect = 12, spine = 13, model = 14,
};

// A new part file starts with None for the stretch and both anchors, and ClearUIPartFile puts them
// back to it.
enum class XUIStretch { None = 0, OriginSize = 1, FitFull = 2, FitWidth = 3, FitHeight = 4 };
enum class XUIAnchorH { None = 0, Left = 1, Center = 2, Right = 3 };
enum class XUIAnchorV { None = 0, Top = 1, Middle = 2, Bottom = 3 };

// The 82 attributes, numbered 0 to 81 in this order.
enum class XUIPartAttrType {
  // The numbers come from the position alone, so inserting an attribute shifts all that follow.
  // The eight zz_ entries, 12 to 19, carry the prefix held in XUIPartObj::attrPrefix_Editor.
  none, _ver, _t, _n, _k, _v, _g, _c, _wh, _xy, display, gridNine, zz_ugly, zz_played, zz_hidden, zz_locked,
  zz_foldout, zz_fileShowGroupBounds, zz_fileDisableGroupWorker, zz_groupAutoBounds, alignF, alignH, alignV,
  scriptSrc, notVisible, btnMode, btnLabelPadding, listMode, listPadding, listItemSrc, listCellSize,
  listSpacing, listPerLine, listDataCount, partlinkSrc, partlinkCover, imgSrc, imgRaycast, imgAspect,
  imgBorder, imgType, imgFillMethod, imgFillOrigin, imgFillAmount, effectSrc, modelSrc, spineSrc, labelText,
  labelCharacterSpace, labelWordsSpace, labelLineSpace, labelBold, labelIncline, labelUnderLine,
  labelOutline, labelOutlineYOffsset, labelOutlineDilate, labelUnderlay, labelUnderlayYOffsset,
  labelUnderlayDilate, labelGradient, labelGradientColorTop, labelGradientColorDown, labelAlignH,
  labelAlignV, labelAutoSize, labelDisableWrapping, fontColor, fontSize, inputPlaceholderColor,
  sliderInteractable, sliderBgImgSrc, sliderFillImgSrc, sliderFillPadding, sliderDirection, sliderShowHandle,
  sliderHandleImgSrc, tabListSrc, tabListCount, tabListNames, tabListPos, partButtonCover,
};
// This must stay one more than the last enumerator, partButtonCover at 81; it sizes the name table
// and bounds its lookup.
inline constexpr int kXUIPartAttrTypeCount = 82;

// The enumerator's own name; "" outside the enumeration.
std::string_view XUIPartAttrTypeName(XUIPartAttrType t);

}  // namespace XUIEditor::UIPart
