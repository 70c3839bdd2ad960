#pragma once
// Makes the engine object of one bundle entry on the main thread, resolving its links: to assets
// of the same bundle, or of the bundles it depends on that are loaded at that moment.

#include <memory>
#include <optional>
#include <string>

#include "engine/SerializedFields.h"
#include "engine/Texture2D.h"
#include "engine/bundle/JetData.h"

namespace engine {

class AssetBundle;

class AssetMaker : public FieldResolver {
 public:
  AssetMaker(AssetBundle& bundle, const jet::BundleData& data) : mBundle(bundle), mData(data) {}

  // The asset of entry i, or null with an error or a warning. `decoded`: its image, decoded
  // ahead on a worker.
  std::shared_ptr<Object> Make(std::size_t i, DecodedImage* decoded);
  // The image of a texture or atlas entry (any thread); none for other kinds or a PNG that does
  // not decode.
  static std::optional<DecodedImage> Decode(const jet::AssetData& asset);

  std::shared_ptr<Object> ResolveAsset(const jet::AssetLink& link, const AssetType& type,
                                       const std::string& where) override;
  std::shared_ptr<Object> ResolveObject(const jet::ObjectLink&, const std::string&) override {
    return nullptr;
  }

 private:
  std::shared_ptr<Texture2D> MakeTexture(const jet::TextureData& t, std::string name, DecodedImage* decoded);
  std::shared_ptr<Texture2D> MakeFloatTexture(const jet::TextureData& t, std::string name);
  void Track(const std::shared_ptr<Object>& object);
  std::string Where(const jet::AssetData& asset) const;

  AssetBundle& mBundle;
  const jet::BundleData& mData;
};

}  // namespace engine
