#pragma once
// Row and column layout groups. Along the main axis the children follow each other with the
// spacing between them; on the other axis each sits in the inner rectangle, aligned by the
// child alignment. Where the group controls a child's size on an axis, the child gets a size
// from its layout sizes: on the main axis between its minimum and preferred size as the room
// allows, plus its share of the room left over by its flexible size; on the other axis the
// inner size kept between its minimum and (without flexible size) its preferred size. Where it
// does not, the child keeps its own size. Forcing expansion gives every child a flexible size
// of at least 1 on that axis.

#include <memory>

#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return mSpacing; }
  void set_spacing(float s);
  bool childForceExpandWidth() const { return mChildForceExpandWidth; }
  void set_childForceExpandWidth(bool on);
  bool childForceExpandHeight() const { return mChildForceExpandHeight; }
  void set_childForceExpandHeight(bool on);
  bool childControlWidth() const { return mChildControlWidth; }
  void set_childControlWidth(bool on);
  bool childControlHeight() const { return mChildControlHeight; }
  void set_childControlHeight(bool on);

 protected:
  // The totals along one axis; isVertical tells a column from a row.
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);
  void CopyRowColumnState(HorizontalOrVerticalLayoutGroup& to) const;

 private:
  void GetChildSizes(const RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;

  float mSpacing = 0;
  bool mChildForceExpandWidth = true;
  bool mChildForceExpandHeight = true;
  bool mChildControlWidth = true;
  bool mChildControlHeight = true;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  std::shared_ptr<Component> Clone() const override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  std::shared_ptr<Component> Clone() const override;
};

}  // namespace engine
