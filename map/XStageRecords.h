#pragma once
// The plain records of a stage screen: its ground pieces (image and position) and its city
// slots, with the two marker components the layout work places. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

struct XStageGroundData {
  engine::Vector3 groundPosition;
  std::string groundImageName;
};

class XStageGroundMeta : public engine::MonoBehaviour {
 public:
  std::vector<XStageGroundData> lisGroundData;
  std::string groundName;
  engine::Vector3 groundOffset;
  engine::Vector2 groundRect;

  int Count() const { return static_cast<int>(lisGroundData.size()); }
  void AddGroundData(const std::string& imageName, engine::Vector3 pos) {
    lisGroundData.push_back({pos, imageName});
  }
  // For an index inside the list its image name and position and true; otherwise none, zero
  // and false.
  bool FindGroundDataByIndex(int index, std::optional<std::string>& imageName, engine::Vector3& pos) const;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

struct XStageCityData {
  engine::Vector3 bdPosition;
  engine::Vector3 bdBoxerSize;
  std::string bdName;
  std::string prefabPath;
};

class XStageCityMeta : public engine::MonoBehaviour {
 public:
  std::vector<XStageCityData> lisCityData;

  int Count() const { return static_cast<int>(lisCityData.size()); }

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

class XStageBdPosMaker : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XStageBdPosMaker>(); }
};

class XStageGroundMaker : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<XStageGroundMaker>(); }
};
