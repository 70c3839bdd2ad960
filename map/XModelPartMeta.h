#pragma once
// XModelPartMeta: the record on a character part's root object (body, face, hair or weapon): the
// part's key and number, its named attachment points, the skeleton bones that body morphing may
// change, and the callback the body's clips raise at the moment of a hit. The scripts fill the
// lists after the part is loaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

class XModelPartMeta : public engine::MonoBehaviour {
 public:
  struct funAnimationHitTag;
  using funAnimationHit = script::Delegate<void(int32_t hitIndex), funAnimationHitTag>;
  // One list object shared with the body's XModelMorph: bones added here reach the morph.
  using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

  std::string metaPartKey;
  std::string metaPartNo;
  std::vector<std::string> BoneNameList;
  std::vector<engine::Ref<engine::GameObject>> BoneObjList;  // same order as the names
  // The bone of morph id k sits at position k - 1. Never null.
  std::shared_ptr<ObjectList> morphObjectList = std::make_shared<ObjectList>();
  script::Callback<funAnimationHit> OnAnimationHit;

  // Receives the "OnHitEvent" clip events of a legacy animation on the same object.
  XModelPartMeta();

  // Empties the attachment lists; the morph list stays.
  void Clear();
  void AddBonePoint(std::string name, engine::GameObject* go);
  // The transform of the object at the name's first position; none when the name is absent or
  // the object list is shorter (or holds no live object there).
  engine::Transform* FindBonePoint(std::string_view boneName) const;
  engine::Transform* FindBonePoint(int32_t boneId) const;
  void AddMorphObject(engine::GameObject* obj);
  // The clips' hit events: a body part ("shen") hands the index to its callback; others ignore it.
  void OnHitEvent(int32_t hitIndex);

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
