#pragma once
// The chapter-screen layout tool: the screen's points and items (children named "point_..." or
// "item_...") joined in child order by their "line" rectangles, numbered in their "txt" texts,
// with their "icon", "line" and "txt" children shown or hidden together. Main thread only.

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class cardxchapterTool : public engine::MonoBehaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> itemList;
  bool isShow = true;

  // Collects the items, stretches each item's line to the next item (the last one's hidden) and
  // numbers the items from 1.
  void LineAllItem();
  // Logs one error message with a line per item: its 1-based index and anchored position.
  void ShowPos() const;
  void HideAllIcon() const { SetChildActive("icon", false); }
  void ShowAllIcon() const { SetChildActive("icon", true); }
  void HideAllLine() { LineAllItem(); }
  // Every item's line shrinks to (0, 0).
  void ShowAllLine() const;
  // Shows the texts when isShow and hides them otherwise, then flips isShow.
  void ShowAllTxt();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  void SetChildActive(const char* child, bool active) const;
};
