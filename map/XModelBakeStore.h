#pragma once
// The stored form of an XModelBakeAsset as a bundle's data asset, and the checked way back.
// Bundles are outside input: every count is checked against what is really stored before
// anything is sized from it, so a hostile asset is refused, never over-read or over-allocated.
//
// Fields, in order (m is a matrix: 16 floats, column by column):
//   asset  modelName String, modelSkins Array of skin Records
//   skin   skinName String, skinBoneRootIndex Int (-1 or a bone), skinBoneCount Int (= bones),
//          skinAnimTexture Asset (a texture) or None, skinBones Array of bone Records,
//          skinClips Array of clip Records
//   bone   boneName String, boneBindpose Array of 16 Float, boneInSkinIndex Int (>= -1),
//          boneParentIndex Int (-1 or a bone), boneChildsIndex Array of Int (bones)
//   clip   clipName String, clipAnimId Int, clipAnimPos Vector2 (whole texels), clipAnimUV
//          Vector2, clipLength Float, clipFps Int (>= 0), clipFrameCount Int (= frames),
//          clipFrameTime Float, clipLoop Bool, clipFrames Array of frame Records
//   frame  frameBoneMatrixes Array of 16 x skinBoneCount Float
// A clip's rows lie inside its skin's texture (kBoneTexels texels a bone from clipAnimPos.x, one
// row a frame from clipAnimPos.y), or inside the largest side the bake makes when no texture is
// linked. The not-saved fields are neither written nor read.

#include <functional>
#include <string>

#include "engine/SerializedFields.h"
#include "engine/bundle/JetWriter.h"
#include "map/XModelBakeAsset.h"

class XModelBakeStore {
 public:
  // Texels that hold one bone matrix in a frame row: its three top rows, one texel each (the
  // bottom row of an affine matrix is 0 0 0 1).
  static constexpr int kBoneTexels = 3;
  // The largest side of an animation texture the bake makes.
  static constexpr int kMaxTextureSide = 512;
  // Bones that fit one frame row.
  static constexpr int kMaxBones = kMaxTextureSide / kBoneTexels;

  // The link each skin's texture is stored under (skin index to the texture's asset name in the
  // bundle); no texture link when it gives an empty name.
  using TextureName = std::function<std::string(std::size_t skinIndex)>;
  static engine::jet::WriteBlock Write(const XModelBakeAsset& asset, const TextureName& textureName = {});

  // Fills `out` from stored fields; false with the reason (and `out` untouched) when anything
  // does not hold.
  static bool Read(const engine::SerializedFields& fields, XModelBakeAsset& out, std::string& error);

  // Registers the data asset type "XModelBakeAsset": a refused asset loads empty, with an error.
  static void Register();
};
