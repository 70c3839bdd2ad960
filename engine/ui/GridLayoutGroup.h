#pragma once
// The grid layout group: children in cells of one size with spacing between them, filled from
// the start corner along the start axis. The constraint fixes the number of columns or rows
// (its count, at least 1); a flexible grid fits as many cells on a line as its width allows.
// The grid sets every child's size to the cell size; the cells as a block sit in the inner
// rectangle by the child alignment.

#include <memory>

#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner() const { return mStartCorner; }
  void set_startCorner(Corner c);
  Axis startAxis() const { return mStartAxis; }
  void set_startAxis(Axis a);
  Vector2 cellSize() const { return mCellSize; }
  void set_cellSize(Vector2 s);
  Vector2 spacing() const { return mSpacing; }
  void set_spacing(Vector2 s);
  Constraint constraint() const { return mConstraint; }
  void set_constraint(Constraint c);
  int constraintCount() const { return mConstraintCount; }
  void set_constraintCount(int count);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  std::shared_ptr<Component> Clone() const override;

 private:
  void SetCellsAlongAxis(int axis);

  Corner mStartCorner = Corner::UpperLeft;
  Axis mStartAxis = Axis::Horizontal;
  Vector2 mCellSize{100, 100};
  Vector2 mSpacing{0, 0};
  Constraint mConstraint = Constraint::Flexible;
  int mConstraintCount = 2;
};

}  // namespace engine
