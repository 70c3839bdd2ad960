#pragma once
// XPostExtraUtility: finds or adds the tone-mapping and colour-grading effect on an object.

#include "engine/GameObject.h"
#include "render/TonemappingColorGrading.h"

class XPostExtraUtility {
 public:
  // The effect on the object; when there is none and bAutoCreate, a new one; else null.
  static PostExtra::TonemappingColorGrading* Get(engine::GameObject* go, bool bAutoCreate = true) {
    if (!engine::IsAlive(go)) return nullptr;
    if (auto* t = go->GetComponent<PostExtra::TonemappingColorGrading>()) return t;
    return bAutoCreate ? go->AddComponent<PostExtra::TonemappingColorGrading>() : nullptr;
  }
};
