#pragma once
// XWayCurveMeta: the scene component holding a set of authored ways. When it is created (and
// whenever InitWayCurveStart runs again) every curve is turned into key points and the tag
// index is rebuilt, the first way with a tag winning. Positions inside a way carry no offsets;
// the queries that answer scene positions add wayPosOffset and the way's pathPosOffset.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/XWayCurvePath.h"
#include "engine/MonoBehaviour.h"

class XWayCurveMeta : public engine::MonoBehaviour {
 public:
  void InitWayCurveStart();
  void Clear();

  std::shared_ptr<XWayCurveMetaPath> GetWayPathByIndex(int32_t index) const;
  std::shared_ptr<XWayCurveMetaPath> GetWayPathByTag(const std::optional<std::string>& tag) const;
  int32_t FindWayIndexByTag(const std::optional<std::string>& wayTag) const;
  int32_t GetWayPathNodeCount(const std::optional<std::string>& wayTag) const;
  int32_t GetWayPathPointCount(const std::optional<std::string>& wayTag) const;
  int32_t GetWayNodePointCount(const std::optional<std::string>& wayTag, int32_t nodeIndex) const;
  // The node's position, or with a curve index inside curve nodeIndex's key points that key
  // point's, plus both offsets; false (and zero) for an unknown tag or node index.
  bool FindWayNodePosByIndex(const std::optional<std::string>& wayTag, int32_t nodeIndex, int32_t curveIndex,
                             engine::Vector3& retPos) const;
  engine::Vector3 GetWayNodePosition(engine::Vector3 nodePos, engine::Vector3 pathOffset) const {
    return nodePos + wayPosOffset + pathOffset;
  }
  int32_t Count() const { return static_cast<int32_t>(wayPaths.size()); }

  engine::Vector3 wayPosOffset{};
  std::vector<std::shared_ptr<XWayCurveMetaPath>> wayPaths;
  std::unordered_map<std::string, int32_t> wayPathTagIndexes;

 protected:
  void Awake() override { InitWayCurveStart(); }
  std::shared_ptr<engine::Component> Clone() const override;
};

// Editing aids authored beside ways; no behaviour of their own.
class XWayCurveMaker : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XWayCurveMaker>(); }
};
class XWayCurveTest : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XWayCurveTest>(); }
};
