/*
 * Lays children out in a grid of equal cells, first reporting the size the grid needs and then
 * placing the cells. The horizontal input step runs the base class's step before counting
 * children, and the vertical one reuses that child list. With no fixed row or column count, the
 * vertical input reads the group's actual width, so the width must be settled before it runs. The
 * final placement works out the cell counts again from the actual size.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// Whole lines needed for count cells at perLine a line (the small bias keeps an exact
// quotient from rounding up).
int LinesFor(int count, int perLine) {
  // 6 cells at 3 a line give 1.999, so 2 lines; 7 give 2.332, so 3. No cells give 0.
  return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perLine) - 0.001f));
}

// Cells of the given size and spacing that fit in the length.
int CellsThatFit(float length, float cell, float spacing) {
  // A cell plus spacing of zero or less would make the division meaningless, so the line counts as
  // unlimited. Otherwise one spacing is added to the length because the last cell needs none after
  // it: length 320, cell 100 and spacing 10 give 330 / 110 = 3. At least one cell always fits.
  if (cell + spacing <= 0) return INT_MAX;
  return std::max(1, static_cast<int>(std::floor((length + spacing + 0.001f) / (cell + spacing))));
}

}  // namespace

// Marks the layout dirty only on a real change, so setting the same value again costs no new
// layout.
template <class T>
static void SetAndDirty(LayoutGroup& group, T& member, T value) {
  if (member == value) return;
  member = value;
  group.SetDirty();
}

void GridLayoutGroup::set_startCorner(Corner c) { SetAndDirty(*this, mStartCorner, c); }
void GridLayoutGroup::set_startAxis(Axis a) { SetAndDirty(*this, mStartAxis, a); }
void GridLayoutGroup::set_cellSize(Vector2 s) { SetAndDirty(*this, mCellSize, s); }
void GridLayoutGroup::set_spacing(Vector2 s) { SetAndDirty(*this, mSpacing, s); }
void GridLayoutGroup::set_constraint(Constraint c) { SetAndDirty(*this, mConstraint, c); }
// At least 1, because the count is used as a divisor in LinesFor and in SetCellsAlongAxis.
void GridLayoutGroup::set_constraintCount(int count) { SetAndDirty(*this, mConstraintCount, std::max(1, count)); }

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int count = static_cast<int>(mRectChildren.size());
  int minColumns, preferredColumns;
  if (mConstraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = mConstraintCount;
  } else if (mConstraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = LinesFor(count, mConstraintCount);
  } else {
    // With no fixed count one column is enough, but a roughly square grid is preferred: 10
    // children ask for 4 columns.
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  // There is one gap fewer than columns: padding 20, cell 100, spacing 10 and 3 columns give 20 +
  // 330 - 10 = 340.
  const auto width = [&](int columns) {
    return static_cast<float>(padding().horizontal()) + (mCellSize.x + mSpacing.x) * static_cast<float>(columns) -
           mSpacing.x;
  };
  SetLayoutInputForAxis(width(minColumns), width(preferredColumns), -1, 0);
}

// The minimum and preferred heights are the same. A width of 340 with padding 20 fits 3 cells of
// 100 spaced by 10, so 10 children need 4 rows.
void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int count = static_cast<int>(mRectChildren.size());
  int minRows;
  if (mConstraint == Constraint::FixedColumnCount) {
    minRows = LinesFor(count, mConstraintCount);
  } else if (mConstraint == Constraint::FixedRowCount) {
    minRows = mConstraintCount;
  } else {
    const RectTransform* own = rectTransform();
    const float width = own ? own->rect().width : 0.0f;
    const int perRow = CellsThatFit(width - static_cast<float>(padding().horizontal()), mCellSize.x, mSpacing.x);
    minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perRow)));
  }
  const float minSpace =
      static_cast<float>(padding().vertical()) + (mCellSize.y + mSpacing.y) * static_cast<float>(minRows) - mSpacing.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const std::vector<RectTransform*> children = rectChildren();
  // The horizontal step only anchors and sizes the cells; the vertical one, which knows both
  // axes, places them.
  if (axis == 0) {
    for (RectTransform* child : children) {
      // Declares the anchors and size as driven by this group before they are written.
      mTracker.Add(this, child,
                   DrivenTransformProperties::AnchorMinX | DrivenTransformProperties::AnchorMinY |
                       DrivenTransformProperties::AnchorMaxX | DrivenTransformProperties::AnchorMaxY |
                       DrivenTransformProperties::SizeDeltaX | DrivenTransformProperties::SizeDeltaY);
      // Both anchors sit at the parent's top left corner, so sizeDelta is the cell's real size and
      // does not stretch with the parent.
      child->set_anchorMin({0, 1});
      child->set_anchorMax({0, 1});
      child->set_sizeDelta(mCellSize);
    }
    return;
  }
  const RectTransform* own = rectTransform();
  if (!own) return;
  const int count = static_cast<int>(children.size());
  const Vector2 size = own->rect().size();
  int cellCountX = 1, cellCountY = 1;
  if (mConstraint == Constraint::FixedColumnCount) {
    cellCountX = mConstraintCount;
    // Integer division rounded up: 7 children in 3 columns give 2 + 1 = 3 rows. A count that fits
    // in one line leaves the 1 set above.
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (mConstraint == Constraint::FixedRowCount) {
    cellCountY = mConstraintCount;
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX = CellsThatFit(size.x - static_cast<float>(padding().horizontal()), mCellSize.x, mSpacing.x);
    cellCountY = CellsThatFit(size.y - static_cast<float>(padding().vertical()), mCellSize.y, mSpacing.y);
  }
  // The corner's number is read as two switches: an odd value mirrors x, and 2 or more mirrors y,
  // so 3 mirrors both.
  const int cornerX = static_cast<int>(mStartCorner) % 2;
  const int cornerY = static_cast<int>(mStartCorner) / 2;
  // Kept at 1 or more because std::clamp needs an upper bound no lower than its lower bound, which
  // is 1 below.
  const int total = std::max(1, count);
  int cellsPerMainAxis, actualX, actualY;
  if (mStartAxis == Axis::Horizontal) {
    // The main axis keeps the full cell count for wrapping, while actualX and actualY cover only
    // the cells in use. With room for 5 columns and only 2 children, actualX is 2, so the block is
    // aligned by the width it really fills.
    cellsPerMainAxis = cellCountX;
    actualX = std::clamp(cellCountX, 1, total);
    actualY = std::clamp(cellCountY, 1, static_cast<int>(std::ceil(static_cast<float>(total) / cellsPerMainAxis)));
  } else {
    cellsPerMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, total);
    actualX = std::clamp(cellCountX, 1, static_cast<int>(std::ceil(static_cast<float>(total) / cellsPerMainAxis)));
  }
  // The size of the used block without padding: 3 columns of 100 spaced by 10 need 320.
  const Vector2 required(static_cast<float>(actualX) * mCellSize.x + static_cast<float>(actualX - 1) * mSpacing.x,
                         static_cast<float>(actualY) * mCellSize.y + static_cast<float>(actualY - 1) * mSpacing.y);
  const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
  // The main axis takes the remainder and the other axis the quotient: in rows of 3, child 4 lands
  // in column 1, row 1.
  for (int i = 0; i < count; ++i) {
    int posX, posY;
    if (mStartAxis == Axis::Horizontal) {
      posX = i % cellsPerMainAxis;
      posY = i / cellsPerMainAxis;
    } else {
      posX = i / cellsPerMainAxis;
      posY = i % cellsPerMainAxis;
    }
    // Mirrors within the used cells, so with 3 columns column 0 becomes 2. A last row that is not
    // full then gathers at the far side.
    if (cornerX == 1) posX = actualX - 1 - posX;
    if (cornerY == 1) posY = actualY - 1 - posY;
    SetChildAlongAxis(children[i], 0, start.x + (mCellSize.x + mSpacing.x) * static_cast<float>(posX), mCellSize.x);
    SetChildAlongAxis(children[i], 1, start.y + (mCellSize.y + mSpacing.y) * static_cast<float>(posY), mCellSize.y);
  }
}

// The fields are copied directly and not through the setters, so copying them does not mark the
// clone dirty.
std::shared_ptr<Component> GridLayoutGroup::Clone() const {
  auto c = std::make_shared<GridLayoutGroup>();
  CopyLayoutGroupState(*c);
  c->mStartCorner = mStartCorner;
  c->mStartAxis = mStartAxis;
  c->mCellSize = mCellSize;
  c->mSpacing = mSpacing;
  c->mConstraint = mConstraint;
  c->mConstraintCount = mConstraintCount;
  return c;
}

}  // namespace engine
