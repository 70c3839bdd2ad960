/*
 * Picks which HUD buttons of a root are shown and numbers them. The root collects its children's
 * buttons into hudBtnList; ApplyHudBtnWorks hides them all, shows a symmetric selection and
 * returns it, after which SetHudBtn can give each button its id and label. Both lists hold
 * references that are resolved again at each use, because SetActive may run code that destroys
 * buttons or the root itself.
 */
#include "map/XHudBtn.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "ui/XSceneText.h"

XSceneText* XHudBtn::btnText() {
  if (!mTextLooked) {
    // Set before the search, so a missing child is remembered as well and not searched for on
    // every call.
    mTextLooked = true;
    if (engine::Transform* child = transform()->Find("text"))
      mText = engine::Ref<XSceneText>(child->GetComponent<XSceneText>());
  }
  return mText.Get();
}

void XHudBtn::SetHudBtn(int32_t id, const std::string& text) {
  btnId = id;
  if (XSceneText* t = btnText()) t->SetUIText(text, false, true);
}

std::shared_ptr<engine::Component> XHudBtn::Clone() const {
  // The text reference and its looked-up flag are left out, so the copy finds the text under its
  // own child.
  auto c = std::make_shared<XHudBtn>();
  c->btnKey = btnKey;
  c->btnId = btnId;
  c->btnTag = btnTag;
  c->set_enabled(enabled());
  return c;
}

void XHudBtnRoot::RebuildHudBtnList() {
  hudBtnList.clear();
  engine::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (XHudBtn* btn = t->GetChild(i)->GetComponent<XHudBtn>()) hudBtnList.emplace_back(btn);
}

std::vector<XHudBtn*> XHudBtnRoot::ApplyHudBtnWorks() {
  // Keeps this object's memory valid while callbacks run, so that IsDestroyed can still be asked
  // after them.
  auto keep = shared_from_this();
  btnWorkList.clear();
  const std::vector<engine::Ref<XHudBtn>> all = hudBtnList;  // a callback may change the list
  for (const auto& ref : all)
    if (XHudBtn* btn = ref.Get()) btn->gameObject()->SetActive(false);
  if (IsDestroyed()) return {};

  // Middle index, rounded down: 5 buttons give m = 2, and a work size of 4 then picks 0, 1, 3 and
  // 4.
  const int m = static_cast<int>(all.size()) / 2;
  std::vector<int> picks;
  switch (btnWorkSize) {
    case 1:
      picks = {m};
      break;
    case 2:
      picks = {m - 1, m + 1};
      break;
    case 3:
      picks = {m - 1, m, m + 1};
      break;
    case 4:
      picks = {m - 2, m - 1, m + 1, m + 2};
      break;
    case 5:
      picks = {m - 2, m - 1, m, m + 1, m + 2};
      break;
    default:
      break;
  }
  for (int index : picks) {
    // With 3 buttons m is 1, so size 4 picks -1, 0, 2 and 3; only 0 and 2 exist and they get keys
    // 1 and 2.
    if (index < 0 || index >= static_cast<int>(all.size())) continue;  // no key taken
    XHudBtn* btn = all[static_cast<std::size_t>(index)].Get();
    if (!btn) continue;
    btnWorkList.emplace_back(btn);
    btn->btnKey = static_cast<int32_t>(btnWorkList.size());
    btn->btnId = 0;
    btn->gameObject()->set_name(HudBtnName + "-" + std::to_string(btn->btnKey));
    btn->gameObject()->SetActive(true);
    if (IsDestroyed()) return {};
  }
  // Resolved once more, since showing a later button may have destroyed an earlier one.
  std::vector<XHudBtn*> out;
  for (const auto& ref : btnWorkList)
    if (XHudBtn* btn = ref.Get()) out.push_back(btn);
  return out;
}

std::shared_ptr<engine::Component> XHudBtnRoot::Clone() const {
  auto c = std::make_shared<XHudBtnRoot>();
  c->btnMode = btnMode;
  c->btnRootKey = btnRootKey;
  c->btnRootTag = btnRootTag;
  c->btnWorkSize = btnWorkSize;
  c->btnWorkList = btnWorkList;
  c->hudBtnList = hudBtnList;
  c->set_enabled(enabled());
  return c;
}

void XHudBtnRoot::RemapReferences(const engine::ObjectRemap& map) {
  // Clone copies the references as they are, still naming the original's buttons; this exchanges
  // them through the map.
  for (auto& b : btnWorkList) b = map.Remap(b);
  for (auto& b : hudBtnList) b = map.Remap(b);
}
