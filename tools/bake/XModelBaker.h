#pragma once
// The animation bake of a map model. Each skinned mesh renderer under the model is one skin;
// each clip of the model's legacy animation (or of its animator's controller) that the map clip
// table bakes is sampled onto the model's bones at the clip rate:
//
//   frame f is the clip at time f / clipFps; a looping clip has round(length × fps) frames (its
//   end is frame 0 again, at least one), a clip that does not loop one more (its last frame is
//   its end). Each frame holds, per bone, the skinning matrix renderer-space <- bone <- bind pose.
//
// A skin's clips are packed into one RGBAFloat texture (XBakeBoneTexels: three texels a bone, a
// row a frame): clips go down a band of boneCount × 3 columns and start a new band to its right
// when the next clip's rows would pass 512; both sides stay within 512. Each clip and skin gets
// its own material (the skin's material copied, or a new one, on the bake shader) with the
// texture as "_AnimTex", which the bake files through `fileClip` (XSLGModelMeta.AddBakerAnimMat).
// The model's pose is restored afterwards.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/bundle/JetWriter.h"
#include "map/XModelBakeAsset.h"

namespace modelbake {

struct Options {
  int fps = 30;
  std::string shaderName = "QV/Model/BoneBake";
  std::function<void(const XSkinClipData& clip, const std::string& skinName)> fileClip;
};

struct Result {
  std::shared_ptr<XModelBakeAsset> asset;  // null on error
  std::string error;
  explicit operator bool() const { return asset != nullptr; }
};

Result Bake(engine::GameObject& model, const Options& options = {});

// The asset and its skins' textures as bundle assets: "<folder>/<model>.asset" and
// "<folder>/<model>_<skin>_anim.tex" (float pixels).
void AddToBundle(engine::jet::Writer& writer, const XModelBakeAsset& asset, const std::string& folder);

}  // namespace modelbake
