#pragma once
// A crossing strip between two points, stretched along its local y (scaleHeightYorX) or x, with
// the tiling in the third texture coordinate set, and a shared material the scripts can swap.
// Main thread only; expects a mesh filter and a mesh renderer on its object.

#include <cstdint>
#include <memory>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

class XMapCrossLine : public engine::MonoBehaviour {
 public:
  engine::Vector3 startPos;
  engine::Vector3 endPos;
  bool scaleHeightYorX = true;
  float scaleWidthSize = 1;
  uint8_t _button1 = 0;  // inspector only

  void SetCrossLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, float scaleWidth, bool bScaleHeightY);
  // Scale, coordinates and the midpoint as position; the rotation is left as it is.
  void DrawCrossLine();
  // True when the renderer had no shared material (it then draws only `mat`) or showed one of
  // another name (ASCII case ignored), which `mat` replaces; false, nothing changed, otherwise.
  bool SetCrossSharedMat(std::shared_ptr<engine::Material> mat);
  // The renderer's material list becomes empty.
  void ClearCrossSharedMat();

 protected:
  // A copy takes the stored settings.
  std::shared_ptr<engine::Component> Clone() const override;
};
