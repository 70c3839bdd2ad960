/*
 * Looks up ground pieces by index and copies both components' records by value, so a clone's lists
 * can change without touching the source.
 */
#include "map/XStageRecords.h"

bool XStageGroundMeta::FindGroundDataByIndex(int index, std::optional<std::string>& imageName,
                                             engine::Vector3& pos) const {
  // Failure overwrites both outputs too, so no earlier result lingers. With 3 pieces, 0 to 2 pass
  // while -1 and 3 fail.
  if (index < 0 || index >= Count()) {
    imageName.reset();
    pos = engine::Vector3();
    return false;
  }
  const XStageGroundData& data = lisGroundData[static_cast<size_t>(index)];
  imageName = data.groundImageName;
  pos = data.groundPosition;
  return true;
}

std::shared_ptr<engine::Component> XStageGroundMeta::Clone() const {
  auto copy = std::make_shared<XStageGroundMeta>();
  copy->lisGroundData = lisGroundData;
  copy->groundName = groundName;
  copy->groundOffset = groundOffset;
  copy->groundRect = groundRect;
  return copy;
}

std::shared_ptr<engine::Component> XStageCityMeta::Clone() const {
  auto copy = std::make_shared<XStageCityMeta>();
  copy->lisCityData = lisCityData;
  return copy;
}
