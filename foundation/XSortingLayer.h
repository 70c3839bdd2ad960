#pragma once
// The sorting bands shared by the map and the UI, lowest first.

#include <cstdint>

enum class XSortingLayer : int32_t {
  Undefined = 0,
  Default = 1,
  MapTile = 2,
  MapDeco = 3,
  MapClick = 4,
  MapCity = 5,
  MapRess = 6,
  MapCamp = 7,
  MapArmy = 8,
  MapWnd = 9,
  MapEffect = 10,
  MapText = 11,
  MapTextDynamic = 12,
  MapHud = 13,
  UIEffect = 14,
  UIBottom = 15,
  UIWnd = 16,
  UITop = 17,
  UIGuide = 18,
  UIMask = 19,
  UIWait = 20,
  UIDebug = 21,
  UITouch = 22,
};
