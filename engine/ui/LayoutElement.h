#pragma once
// Sizes set by hand for the layout: each of the six sizes at -1 says nothing (the other
// elements on the object decide), and its priority (1) is above the graphics' and groups' (0),
// so what it says wins. With ignoreLayout its object is left out of its parent's group.

#include <memory>

#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool ignoreLayout() const override { return mIgnoreLayout; }
  void set_ignoreLayout(bool on);
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float minWidth() const override { return mMinWidth; }
  void set_minWidth(float v);
  float preferredWidth() const override { return mPreferredWidth; }
  void set_preferredWidth(float v);
  float flexibleWidth() const override { return mFlexibleWidth; }
  void set_flexibleWidth(float v);
  float minHeight() const override { return mMinHeight; }
  void set_minHeight(float v);
  float preferredHeight() const override { return mPreferredHeight; }
  void set_preferredHeight(float v);
  float flexibleHeight() const override { return mFlexibleHeight; }
  void set_flexibleHeight(float v);
  int layoutPriority() const override { return mLayoutPriority; }
  void set_layoutPriority(int p);

 protected:
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnTransformParentChanged() override { SetDirty(); }
  std::shared_ptr<Component> Clone() const override;

 private:
  void SetDirty();
  bool mIgnoreLayout = false;
  float mMinWidth = -1, mMinHeight = -1;
  float mPreferredWidth = -1, mPreferredHeight = -1;
  float mFlexibleWidth = -1, mFlexibleHeight = -1;
  int mLayoutPriority = 1;
};

}  // namespace engine
