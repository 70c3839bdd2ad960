#pragma once
// XSimplePool: keeps inactive copies of one template object under its own transform and hands
// them out, growing by its mode when it runs empty (up to poolMaxSize children when that is
// above 0). Scroll lists, click effects and map tools take their items from it; the scripts use
// it directly. Main thread only.

#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class XSimplePool : public engine::MonoBehaviour {
 public:
  // How the pool grows when it is empty: one copy, as many as are handed out, or glowUpCustom.
  enum class GlowUpMode { Increment = 0, Double = 1, Custom = 2 };

  GlowUpMode glowUpMode = GlowUpMode::Increment;
  engine::Ref<engine::GameObject> itemTemplate;
  int poolMaxSize = 0;
  int poolInitSize = 10;
  int glowUpCustom = 5;
  // The inactive copies ready to hand out, the last one returned on top.
  std::vector<engine::Ref<engine::GameObject>> objectStack;
  int objectOutCount = 0;

  bool IsValid() const { return static_cast<bool>(itemTemplate); }
  void InitPool();
  void GlowUp(int addCount);
  void InsertObjectToPool(engine::GameObject* go);
  engine::GameObject* GetObjectFromPool(bool bAutoActive);
  void ReturnObjectToPool(engine::Transform* trans);
  int GetPoolChildCount() const;
  void ClearPool();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};
