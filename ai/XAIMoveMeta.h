#pragma once
// The movement record a crowd keeps for each registered agent, and the per-style state objects
// it holds.

#include <cstdint>
#include <map>
#include <memory>

#include "ai/XAIMoveTypes.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

class XAIStyleBaseMeta {
 public:
  virtual ~XAIStyleBaseMeta() = default;
};

// The avoidance style keeps no state of its own per agent.
class XAIStyleRVO2DMeta : public XAIStyleBaseMeta {};

class XAIMoveMeta {
 public:
  int32_t metaIndex = 0;  // equal to the agent's moveAgentIndex
  engine::Vector3 metaTargetPosition;
  engine::Vector3 metaPosition;
  engine::Quaternion metaRotation = engine::Quaternion::identity();
  std::map<XAIStyle, std::shared_ptr<XAIStyleBaseMeta>> styleMetaDict;

  // The state stored under `style` when it is a T (null when it is of another type); otherwise
  // a new T stored under the key.
  template <class T>
  T* GetStyleMeta(XAIStyle style) {
    auto it = styleMetaDict.find(style);
    if (it != styleMetaDict.end() && it->second) return dynamic_cast<T*>(it->second.get());
    auto meta = std::make_shared<T>();
    T* raw = meta.get();
    styleMetaDict[style] = std::move(meta);
    return raw;
  }
};
