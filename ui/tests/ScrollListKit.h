// Lists for the virtual list tests: a list object with its template, item root and layout on an
// overlay canvas with an event system, callbacks that record what the list tells, and a check
// of the list's invariants after each frame.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerInputModule.h"
#include "foundation/XEngineState.h"
#include "ui/XUIScrollRect.h"

namespace listkit {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using FHT = XUIScrollRect::FromHeadTail;

enum class Kind { Column, Row, Grid3, Endless };

struct Drawn {
  std::string name;
  int pos;
  FHT from;
};

struct ListWorld : uikit::UiWorld {
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::Canvas* canvas = OverlayCanvas("canvas");
  GameObject* listObj = nullptr;
  GameObject* templ = nullptr;
  XUIScrollRect* list = nullptr;
  Kind kind = Kind::Column;
  float itemLen = 50;
  std::vector<Drawn> drawn;
  std::vector<std::pair<std::string, int>> returned;
  std::vector<std::string> reached;
  // Positions drawn in as items entered and not yet returned.
  std::set<int> live;
  std::vector<std::string> faults;

  ListWorld() {
    esObj->AddComponent<engine::EventSystem>();
    esObj->AddComponent<engine::PointerInputModule>();
  }
  ~ListWorld() override {
    XEngineState::IsPostCameraShotting = false;
    engine::DestroyImmediate(esObj);
  }

  // A column 200 x 500 (a row 500 x 200) with its bottom left at (100, 100); items itemLen long
  // on the scrolling axis (a grid's cells 60 x itemLen, 3 to a line).
  void Build(Kind k, int count, float len = 50) {
    kind = k;
    itemLen = len;
    const bool row = k == Kind::Row;
    listObj = Placed("list", canvas->gameObject(), row ? engine::Rect{100, 100, 500, 200} : engine::Rect{100, 100, 200, 500});
    listObj->AddComponent<engine::Image>();  // the hit area of drags
    templ = Placed(XUIScrollRect::ITEM_TEMPLATE_NAME, listObj, {0, 0, row ? len : 200, row ? 200 : len});
    auto* element = templ->AddComponent<engine::LayoutElement>();
    element->set_preferredWidth(row ? len : 200);
    element->set_preferredHeight(row ? 200 : len);
    GameObject* root = Placed(XUIScrollRect::ITEM_ROOT_NAME, listObj, {0, 0, 10, 10});
    if (k == Kind::Grid3) {
      auto* grid = root->AddComponent<engine::GridLayoutGroup>();
      grid->set_constraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
      grid->set_constraintCount(3);
      grid->set_cellSize({60, len});
    } else if (row) {
      auto* h = root->AddComponent<engine::HorizontalLayoutGroup>();
      h->set_childForceExpandWidth(false);
      h->set_childForceExpandHeight(false);
    } else {
      auto* v = root->AddComponent<engine::VerticalLayoutGroup>();
      v->set_childForceExpandWidth(false);
      v->set_childForceExpandHeight(false);
    }
    list = listObj->AddComponent<XUIScrollRect>();
    list->dataTotalCount = k == Kind::Endless ? -1 : count;
    Listen();
  }

  XSimplePool* pool() const { return list->csItemPool.Get(); }
  int Copies() const { return pool()->GetPoolChildCount() + pool()->objectOutCount; }
  engine::Transform* Root() const { return list->itemRoot->transform(); }

  void Listen() {
    list->onItemDraw = XUIScrollRect::OnItemDraw::Native([this](RectTransform* r, int pos, FHT from) {
      drawn.push_back({r->gameObject()->name(), pos, from});
      if (from == FHT::None) return;
      if (!live.insert(pos).second) faults.push_back("drawn twice as entering: " + std::to_string(pos));
      if (r->gameObject()->name() != XUIScrollRect::ITEM_NAME + "{" + std::to_string(pos) + "}")
        faults.push_back("drawn before being named: " + std::to_string(pos));
      if (list->GetItemByPos(pos) != r) faults.push_back("drawn away from its place: " + std::to_string(pos));
    });
    list->onItemReturn = XUIScrollRect::OnItemReturn::Native([this](RectTransform* r, int pos) {
      returned.emplace_back(r->gameObject()->name(), pos);
      if (r->transform()->parent() != pool()->transform()) faults.push_back("returned outside the pool: " + std::to_string(pos));
      if (!live.erase(pos)) faults.push_back("returned but not live: " + std::to_string(pos));
    });
    list->onItemReachHead = XUIScrollRect::OnItemReachHead::Native([this](bool in) { reached.push_back(in ? "head in" : "head out"); });
    list->onItemReachTail = XUIScrollRect::OnItemReachTail::Native([this](bool in) { reached.push_back(in ? "tail in" : "tail out"); });
  }

  // The children are exactly head..tail, named for their positions, and the positions drawn in
  // and not returned are the same run.
  void Check(const std::string& where) {
    const int head = list->dataPosHead(), tail = list->dataPosTail();
    const int n = Root()->childCount();
    if (head == -1 && tail == -1) {  // empty, as cleared
      ASSERT_EQ(n, 0) << where;
      ASSERT_TRUE(live.empty()) << where;
      return;
    }
    ASSERT_EQ(n, tail - head + 1) << where;
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(Root()->GetChild(i)->gameObject()->name(), "item{" + std::to_string(head + i) + "}") << where;
    std::set<int> want;
    for (int p = head; p <= tail; ++p) want.insert(p);
    ASSERT_EQ(live, want) << where;
    ASSERT_TRUE(faults.empty()) << where << ": " << faults.front();
  }

  // Drags from `from` to `to` in `steps` frames, then lifts the finger.
  void Fling(Vector2 from, Vector2 to, int steps) {
    auto touch = [](engine::TouchPhase phase, Vector2 at, Vector2 delta) {
      engine::Touch t;
      t.fingerId = 0;
      t.phase = phase;
      t.position = at;
      t.deltaPosition = delta;
      engine::Input::InjectTouch(t);
    };
    touch(engine::TouchPhase::Began, from, {0, 0});
    Frame();
    const Vector2 step = (to - from) / static_cast<float>(steps);
    for (int i = 1; i <= steps; ++i) {
      touch(engine::TouchPhase::Moved, from + step * static_cast<float>(i), step);
      Frame();
      Check("dragging");
    }
    touch(engine::TouchPhase::Ended, to, {0, 0});
    Frame();
  }
};

}  // namespace listkit
