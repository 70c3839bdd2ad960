/*
 * Links a chain of child items with stretched, turned lines, numbers them, and can log their
 * positions, collapse the lines or toggle the numbers. LineAllItem rebuilds itemList from the
 * children; the other methods walk that list and do not search the children again. The handles may
 * go empty, so each walk has to cope with missing items.
 */
#include "map/cardxchapterTool.h"

#include <string>

#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "ui/XUIText.h"

namespace {

// Gives null both for an item that is not alive and for a missing child, so callers need one test.
engine::GameObject* ChildOf(const engine::GameObject* item, const char* name) {
  if (!engine::IsAlive(item)) return nullptr;
  engine::Transform* child = item->transform()->Find(name);
  return child ? child->gameObject() : nullptr;
}

}  // namespace

void cardxchapterTool::LineAllItem() {
  itemList.clear();
  engine::Transform* self = transform();
  for (int i = 0; i < self->childCount(); ++i) {
    engine::GameObject* child = self->GetChild(i)->gameObject();
    const std::string& name = child->name();
    // Matches anywhere in the name. Child order becomes list order, which decides both the links
    // and the numbers.
    if (name.find("point_") != std::string::npos || name.find("item_") != std::string::npos)
      itemList.emplace_back(child);
  }
  // Showing a child and setting a text call out; the list is walked by index on a copy of the
  // handles so a destroyed item is only skipped.
  auto keep = shared_from_this();
  const std::vector<engine::Ref<engine::GameObject>> items = itemList;
  for (size_t k = 0; k < items.size(); ++k) {
    engine::GameObject* item = items[k].Get();
    if (!item) continue;
    engine::GameObject* next = k + 1 < items.size() ? items[k + 1].Get() : nullptr;
    // Three cases: with a live next item the line is drawn, on the last item it is hidden, and
    // where the next item is gone it stays as it was.
    if (engine::GameObject* line = ChildOf(item, "line")) {
      if (k + 1 < items.size() && next) {
        line->SetActive(true);
        const engine::Vector3 from = item->transform()->localPosition();
        const engine::Vector3 to = next->transform()->localPosition();
        if (engine::RectTransform* rect = engine::RectTransform::Of(line))
          rect->set_sizeDelta({13, engine::Vector3::Distance(from, to)});
        engine::Transform* t = line->transform();
        // Turns the line's up axis to point from the next item back to this one. The turn is added
        // to the current rotation, so an aligned line stays as it is.
        t->set_rotation(engine::Quaternion::FromToRotation(t->up(), from - to) * t->rotation());
      } else if (k + 1 == items.size()) {
        line->SetActive(false);
      }
    }
    if (IsDestroyed()) return;
    // Numbers follow the list position: if the second of three items is gone, the others show 1
    // and 3.
    if (engine::GameObject* txt = ChildOf(item, "txt"))
      if (auto* text = txt->GetComponent<XUIText>()) text->set_text(std::to_string(k + 1));
  }
}

void cardxchapterTool::ShowPos() const {
  std::string message;
  for (size_t k = 0; k < itemList.size(); ++k) {
    const engine::GameObject* item = itemList[k].Get();
    if (!item) continue;
    const engine::RectTransform* rect = engine::RectTransform::Of(item);
    // An item without a RectTransform has no anchored position, so its local x and y are logged.
    const engine::Vector2 pos =
        rect ? rect->anchoredPosition()
             : engine::Vector2(item->transform()->localPosition().x, item->transform()->localPosition().y);
    XNumberText::Append(message.append("index: "), static_cast<int64_t>(k + 1));
    XNumberText::Append(message.append(" ,坐标: "), pos.x);
    XNumberText::Append(message.append(","), pos.y);
    message.append(" \n");
  }
  XLog::LogError(message);
}

void cardxchapterTool::ShowAllLine() const {
  // The lines stay active at zero size; LineAllItem gives them their length again.
  for (const auto& ref : itemList)
    if (engine::GameObject* line = ChildOf(ref.Get(), "line"))
      if (engine::RectTransform* rect = engine::RectTransform::Of(line)) rect->set_sizeDelta({0, 0});
}

void cardxchapterTool::SetChildActive(const char* name, bool active) const {
  // SetActive can run code that changes itemList, which would invalidate a loop over the list
  // itself.
  const std::vector<engine::Ref<engine::GameObject>> items = itemList;
  for (const auto& ref : items)
    if (engine::GameObject* child = ChildOf(ref.Get(), name)) child->SetActive(active);
}

void cardxchapterTool::ShowAllTxt() {
  auto keep = shared_from_this();
  // isShow holds the state to apply next, so it is flipped only after use and calls alternate.
  SetChildActive("txt", isShow);
  if (!IsDestroyed()) isShow = !isShow;
}

std::shared_ptr<engine::Component> cardxchapterTool::Clone() const {
  auto copy = std::make_shared<cardxchapterTool>();
  // These handles still name the source's items until RemapReferences replaces them.
  copy->itemList = itemList;
  copy->isShow = isShow;
  return copy;
}

void cardxchapterTool::RemapReferences(const engine::ObjectRemap& map) {
  for (auto& item : itemList) item = map.Remap(item);
}
