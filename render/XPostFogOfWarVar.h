#pragma once
// The fog of war's variable record: the data texture the scripts write (one texel per fog
// cell), the blur's two render textures, the mini map's render texture and raw image, and a
// 2D-texture pool kept for the scripts (nothing in the fog of war lends from it). The record
// owns its textures, its pool and its script function; the raw image belongs to its object.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "render/XPostTex2DPool.h"
#include "render/XPostTypes.h"

class XPostFogOfWarVar : public XPostVarBase {
 public:
  XPostFogOfWarVar();
  ~XPostFogOfWarVar() override;

  // Made and resized by the render step.
  std::shared_ptr<engine::Texture2D> dataTex2D;
  // The down-sampled copy of the data texture and the blur's second texture (blur only).
  std::shared_ptr<engine::RenderTexture> dataSrcRT, dataWorkRT;
  // The mini map's image (mini map only).
  std::shared_ptr<engine::RenderTexture> dataMiniRT;
  std::shared_ptr<XPostTex2DPool> texx2DPool;
  // Where the mini map's raw image lives or is added.
  engine::Ref<engine::GameObject> miniImgParent;
  engine::Ref<engine::RawImage> miniRawImg;
  // Held for the scripts; only let go of.
  script::LuaFunctionPtr texxDoneFunc;

  // Forgets the raw image and its object, clears the pool; bDestroy also destroys the data
  // texture, releases the three render textures and lets go of the script function.
  void Clear(bool bDestroy = true);
  void ClearTexx2DPool();
  int32_t GetTexx2DPoolUsedCount() const;
  std::shared_ptr<engine::Texture2D> GetTexx2DPoolLastUsedTex(const std::string& tag) const;
  void FreeTexx2DInPool(const std::string& name);
  // b: the pool's working tag becomes `name`; otherwise that texture is freed and the tag cleared.
  void SetTexx2DInPoolVisible(bool b, const std::string& name);
};
