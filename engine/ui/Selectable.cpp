/*
 * Keeps the list of running controls and moves the selection between them. Enabling adds a control
 * to the shared list and disabling or destroying it takes it out, so the neighbour search walks
 * running controls only. A move event picks a direction, the search scores the others by their
 * centres, and the event system is told to select the winner.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <array>

#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// The midpoint of two opposite corners is the centre wherever the pivot lies; an object with no
// rectangle falls back to its position.
Vector3 WorldCentre(const Selectable* s) {
  const RectTransform* rect = s->rectTransform();
  if (!rect) return s->transform()->position();
  std::array<Vector3, 4> corners;
  rect->GetWorldCorners(corners);
  return (corners[0] + corners[2]) * 0.5f;
}

}  // namespace

Selectable::~Selectable() { std::erase(gAll, this); }

void Selectable::OnEnable() {
  if (std::find(gAll.begin(), gAll.end(), this) == gAll.end()) gAll.push_back(this);
}

void Selectable::OnDisable() {
  std::erase(gAll, this);
  // No release may reach a stopped control, so the press is dropped here rather than still showing
  // when it starts again.
  mIsPointerDown = false;
}

Selectable* Selectable::FindSelectable(Vector3 dir) {
  dir = dir.normalized();
  const Vector3 from = WorldCentre(this);
  float bestScore = 0;
  Selectable* best = nullptr;
  for (Selectable* s : gAll) {
    if (s == this || !s->IsInteractable()) continue;
    const Vector3 v = WorldCentre(s) - from;
    const float along = Vector3::Dot(dir, v);
    // Also skips a control with the very same centre, whose squared distance of 0 would be divided
    // by below.
    if (along <= 0) continue;
    // Favours near and well-aligned controls. Going right, one at offset (10, 0) scores 10 / 100 =
    // 0.1, while one at (4, 4) scores 4 / 32 = 0.125 and wins.
    const float score = along / v.sqrMagnitude();
    // On a tie the control that started earlier stays.
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// Directions turn with the control's own rotation, so left means its left, not the world's.
Selectable* Selectable::FindSelectableOnLeft() { return FindSelectable(transform()->rotation() * Vector3::left()); }
Selectable* Selectable::FindSelectableOnRight() { return FindSelectable(transform()->rotation() * Vector3::right()); }
Selectable* Selectable::FindSelectableOnUp() { return FindSelectable(transform()->rotation() * Vector3::up()); }
Selectable* Selectable::FindSelectableOnDown() { return FindSelectable(transform()->rotation() * Vector3::down()); }

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  if (IsInteractable() && eventData.eventSystem()) eventData.eventSystem()->SetSelectedGameObject(gameObject(), &eventData);
  mIsPointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  mIsPointerDown = false;
}

void Selectable::OnMove(AxisEventData& eventData) {
  switch (eventData.moveDir) {
    case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::Navigate(AxisEventData& eventData, Selectable* target) {
  // The direction finders are virtual, so an override may answer a control that is not active.
  if (target && target->IsActive() && eventData.eventSystem())
    eventData.eventSystem()->SetSelectedGameObject(target->gameObject(), &eventData);
}

}  // namespace engine
