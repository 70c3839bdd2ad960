#pragma once
// How UI components take part in layout. A layout element reports its minimum, preferred and
// flexible size on each axis (a negative value: it says nothing there) with a priority: of the
// running elements on one object, the highest priority that says something wins, and among
// equal priorities the largest value. Controllers set rectangles: a self controller its own
// (a content size fitter), a group its children's. The layout pass first asks the elements for
// their input, children before parents, then lets the controllers set the rectangles, parents
// before children; the horizontal axis is done before the vertical one, which may depend on it.

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() = 0;
  virtual void CalculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  virtual int layoutPriority() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Controls its children's rectangles.
class ILayoutGroup : public ILayoutController {};
// Controls its own rectangle.
class ILayoutSelfController : public ILayoutController {};

// An object whose running ignorer says so is left out of its parent's group.
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

}  // namespace engine
