/*
 * Turns the parsed entries of one bundle into live engine objects. Make picks a branch by the
 * entry's kind, reads the matching payload and names the result after the entry's file name.
 * Textures and atlases share MakeTexture, which can use an image that Decode prepared earlier.
 * Kinds with named fields read them through SerializedFields, which receives this maker as its
 * resolver, so a link inside a field comes back to ResolveAsset and may load a further asset.
 * Finished assets pass through Track into the bundle's mMade list, and null stands for an asset
 * that could not be made.
 */
#include "engine/bundle/AssetMaker.h"

#include <cstring>

#include "engine/AssetBundle.h"
#include "engine/Exceptions.h"
#include "engine/Log.h"
#include "engine/bundle/TemplateBuilder.h"

namespace engine {
namespace {

// An asset object's name: its file name without the last extension, as the engine names them.
std::string StemOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A dot at position 0 does not count as an extension: "ui/icon.big.png" gives "icon.big", while
  // "ui/.hidden" stays ".hidden".
  const std::size_t dot = file.rfind('.');
  return std::string(dot != std::string_view::npos && dot > 0 ? file.substr(0, dot) : file);
}

}  // namespace

std::string AssetMaker::Where(const jet::AssetData& asset) const {
  return "AssetBundle '" + std::string(mData.name) + "' asset '" + std::string(asset.name) + "'";
}

// Null is ignored, so Make can pass its result at the end without testing it first.
void AssetMaker::Track(const std::shared_ptr<Object>& object) {
  if (object) mBundle.mMade.push_back(object);
}

// Works from the entry alone and touches no bundle state. The atlas branch needs no float test
// because the reader refuses that format inside atlases.
std::optional<DecodedImage> AssetMaker::Decode(const jet::AssetData& asset) {
  if (const auto* t = std::get_if<jet::TextureData>(&asset.payload)) {
    if (t->format == static_cast<std::uint16_t>(TextureFormat::RGBAFloat)) return std::nullopt;  // no PNG
    return DecodeImage(t->png);
  }
  if (const auto* a = std::get_if<jet::AtlasData>(&asset.payload)) return DecodeImage(a->texture.png);
  return std::nullopt;
}

// Without a prepared image the PNG is decoded here. A prepared image is handed over to the
// texture, so the caller must not use it again.
std::shared_ptr<Texture2D> AssetMaker::MakeTexture(const jet::TextureData& t, std::string name,
                                                   DecodedImage* decoded) {
  if (t.format == static_cast<std::uint16_t>(TextureFormat::RGBAFloat)) return MakeFloatTexture(t, std::move(name));
  // Declared outside the branch because `decoded` may point into it until the image is adopted
  // below.
  std::optional<DecodedImage> own;
  if (!decoded) {
    own = DecodeImage(t.png);
    if (own) decoded = &*own;
  }
  // Catches a failed decode as well as a wrong size. The reader compared only the size the PNG
  // announces with the record; this compares the pixels really decoded.
  if (!decoded || decoded->width != static_cast<int>(t.width) ||
      decoded->height != static_cast<int>(t.height)) {
    Debug::LogError("AssetBundle '" + std::string(mData.name) + "': the PNG of '" + name +
                    "' does not decode");
    return nullptr;
  }
  const auto format = static_cast<TextureFormat>(t.format);
  // The 1x1 size is only a start: the real dimensions arrive with the decoded image in the next
  // call.
  auto texture = Texture2D::Create(1, 1, format, false);
  texture->AdoptImage(std::move(*decoded), format, (t.flags & jet::kTextureMipChain) != 0);
  texture->set_filterMode(static_cast<FilterMode>(t.filter));
  texture->set_wrapMode(static_cast<TextureWrapMode>(t.wrap));
  texture->set_name(std::move(name));
  Track(texture);
  return texture;
}

// The reader checked that the pixels are exactly width x height floats of four.
std::shared_ptr<Texture2D> AssetMaker::MakeFloatTexture(const jet::TextureData& t, std::string name) {
  auto texture = Texture2D::Create(static_cast<int>(t.width), static_cast<int>(t.height), TextureFormat::RGBAFloat,
                                   (t.flags & jet::kTextureMipChain) != 0);
  // The width is widened first so that the product is computed as size_t.
  std::vector<Color> pixels(static_cast<std::size_t>(t.width) * t.height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    float c[4];
    for (int k = 0; k < 4; ++k) {
      std::uint32_t bits = 0;
      // Each pixel takes 16 bytes and each channel 4, so channel 1 of pixel 2 starts at byte 2 *
      // 16 + 1 * 4 = 36. Shifting the bytes together reads little-endian on any host: 00 00 80 3F
      // becomes 0x3F800000, which is 1.0.
      for (int b = 0; b < 4; ++b) bits |= std::uint32_t{t.png[i * 16 + k * 4 + b]} << (8 * b);
      // Copying the bits avoids reading an integer through a float pointer, which the language
      // does not allow.
      std::memcpy(&c[k], &bits, 4);
    }
    pixels[i] = Color(c[0], c[1], c[2], c[3]);
  }
  texture->SetPixelsFloat(pixels);
  texture->set_filterMode(static_cast<FilterMode>(t.filter));
  texture->set_wrapMode(static_cast<TextureWrapMode>(t.wrap));
  texture->set_name(std::move(name));
  Track(texture);
  return texture;
}

// The index must be below the asset count; it is not checked here. The first switch returns for
// kinds with a payload type of their own, and the others fall through to the shared record
// handling. std::get throws if kind and payload disagree, so this relies on the reader pairing
// them.
std::shared_ptr<Object> AssetMaker::Make(std::size_t i, DecodedImage* decoded) {
  const jet::AssetData& asset = mData.assets[i];
  const std::string stem = StemOf(asset.name);
  const std::string where = Where(asset);
  switch (asset.kind) {
    case jet::AssetKind::Text: {
      const auto& bytes = std::get<std::span<const std::uint8_t>>(asset.payload);
      auto text = TextAsset::Create(stem, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      Track(text);
      return text;
    }
    case jet::AssetKind::Texture:
      return MakeTexture(std::get<jet::TextureData>(asset.payload), stem, decoded);
    case jet::AssetKind::SpriteAtlas: {
      const auto& a = std::get<jet::AtlasData>(asset.payload);
      auto texture = MakeTexture(a.texture, stem, decoded);
      // MakeTexture has already logged the reason, and sprites cannot exist without their texture.
      if (!texture) return nullptr;
      std::vector<std::shared_ptr<Sprite>> sprites;
      sprites.reserve(a.sprites.size());
      for (const jet::SpriteData& s : a.sprites) {
        auto sprite = Sprite::Create(texture, Rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]),
                                     Vector2(s.pivot[0], s.pivot[1]), s.pixelsPerUnit,
                                     Vector4(s.border[0], s.border[1], s.border[2], s.border[3]));
        if (!sprite) continue;  // the reader checked the rectangles; Create logged anything else
        sprite->set_name(std::string(s.name));
        // Must come before the move below, which leaves `sprite` empty.
        Track(sprite);
        sprites.push_back(std::move(sprite));
      }
      auto atlas = std::make_shared<SpriteAtlas>(stem, std::string(a.tag), std::move(sprites));
      Track(atlas);
      return atlas;
    }
    case jet::AssetKind::Material: {
      const auto& m = std::get<jet::MaterialData>(asset.payload);
      auto material = Material::Create(std::string(m.shader));
      material->set_name(stem);
      for (std::string_view k : m.keywords) material->EnableKeyword(k);
      SerializedFields fields(&m.properties, this, where);
      for (const jet::Property& p : m.properties) {
        // The stored type of the property selects the setter, while the value itself is read
        // through the field wrapper, which can resolve links.
        SerializedValue v = fields[p.name];
        switch (p.value.type) {
          case jet::ValueType::Bool:
          case jet::ValueType::Int:
          case jet::ValueType::Long:
          case jet::ValueType::Float:
          case jet::ValueType::Double:
            material->SetFloat(p.name, v.AsFloat());
            break;
          case jet::ValueType::Color:
            material->SetColor(p.name, v.AsColor());
            break;
          case jet::ValueType::Vector2:
          case jet::ValueType::Vector3:
          case jet::ValueType::Vector4:
            // Shorter vectors are stored with their unused components at 0, so a two-component (3,
            // 4) is kept as 3, 4, 0, 0.
            material->SetVector(p.name, v.AsVector4());
            break;
          case jet::ValueType::Asset:
            material->SetTexture(p.name, v.AsAsset<Texture>());
            break;
          // Strings, rectangles, object links, arrays, records and empty values end here. Only
          // that property is skipped; the material is still made.
          default:
            Debug::LogWarning(where + ": material property '" + std::string(p.name) +
                              "' of a kind a material lacks");
            break;
        }
      }
      Track(material);
      return material;
    }
    case jet::AssetKind::Template: {
      auto objects = TemplateBuilder::Build(std::get<jet::TreeData>(asset.payload), *this, where, true);
      // Object 0 is the root: the reader refuses a template that has no objects or a second root.
      // Only this root is tracked here.
      Track(objects.front());
      return objects.front();
    }
    case jet::AssetKind::Data: {
      const auto& d = std::get<jet::DataAssetData>(asset.payload);
      const DataAssetTypes::Entry* type = DataAssetTypes::Find(d.type);
      if (!type || !type->create) {
        Debug::LogWarning(where + ": data asset type '" + std::string(d.type) + "' is not registered");
        return nullptr;
      }
      std::shared_ptr<DataAsset> data = type->create();
      if (!data) return nullptr;
      data->set_name(stem);
      SerializedFields fields(&d.fields, this, where);
      // A type may register without `apply`; its asset then stays as `create` made it, apart from
      // the name.
      if (type->apply) ENGINE_CONTAIN(type->apply(*data, fields));
      Track(data);
      return data;
    }
    case jet::AssetKind::Manifest: {
      const auto& m = std::get<jet::ManifestData>(asset.payload);
      std::vector<BundleManifest::Entry> entries;
      entries.reserve(m.bundles.size());
      // Names are copied into strings because the parsed ones are views into the bundle's bytes.
      // Dependencies are positions in this same list, so the entries must keep their stored order.
      for (const auto& b : m.bundles) entries.push_back({std::string(b.name), b.crc, b.hash, b.dependencies});
      auto manifest = std::make_shared<BundleManifest>(stem, std::move(entries));
      Track(manifest);
      return manifest;
    }
    // Scenes yield no object and no message here; their tree is parsed separately by ReadScene.
    case jet::AssetKind::Scene:
      return nullptr;
    default:
      break;
  }

  // The field-only records.
  const auto& r = std::get<jet::RecordData>(asset.payload);
  // A new kind whose payload is not RecordData has to return from the switch above, or the
  // std::get before this line throws.
  SerializedFields f(&r.fields, this, where);
  std::shared_ptr<Object> made;
  switch (asset.kind) {
    case jet::AssetKind::AudioClip:
      made =
          AudioClip::Create(stem, f["samples"].AsInt(), f["channels"].AsInt(1), f["frequency"].AsInt(44100));
      break;
    case jet::AssetKind::VideoClip: {
      auto v = std::make_shared<VideoClip>(stem);
      v->length = f["length"].AsDouble();
      v->width = f["width"].AsInt();
      v->height = f["height"].AsInt();
      // Clamped before the cast to unsigned, since -1 would otherwise become 18446744073709551615
      // frames.
      v->frameCount = static_cast<std::uint64_t>(std::max<std::int64_t>(0, f["frameCount"].AsLong()));
      v->frameRate = f["frameRate"].AsDouble();
      made = v;
      break;
    }
    case jet::AssetKind::AnimatorController: {
      auto c = std::make_shared<RuntimeAnimatorController>();
      c->set_name(stem);
      // The clips are held by the controller's own list; only the controller itself reaches Track.
      for (const auto& clip : f["clips"].AsArray()) {
        SerializedFields cf = clip.AsRecord();
        c->animationClips().push_back(
            std::make_shared<AnimationClip>(cf["name"].AsText(), cf["length"].AsFloat(1.0f)));
      }
      made = c;
      break;
    }
    case jet::AssetKind::Shader: {
      // Named by its own "name" field, with the file stem as the fallback, unlike the other record
      // kinds, which use the stem directly.
      auto s = std::make_shared<Shader>(f["name"].AsText(stem));
      for (const auto& p : f["properties"].AsArray()) s->propertyNames.push_back(p.AsText());
      s->passCount = f["passCount"].AsInt(1);
      made = s;
      break;
    }
    case jet::AssetKind::ShaderVariants: {
      auto v = std::make_shared<ShaderVariantCollection>(stem);
      for (const auto& s : f["shaders"].AsArray()) v->shaderNames.push_back(s.AsText());
      v->variantCount = f["variantCount"].AsInt();
      made = v;
      break;
    }
    default:
      break;
  }
  Track(made);
  return made;
}

// Bundle 0 means this bundle and k means dependency k - 1, so link.bundle 2 reads dependencies[1].
// The reader has already refused larger numbers than there are dependencies.
std::shared_ptr<Object> AssetMaker::ResolveAsset(const jet::AssetLink& link, const AssetType& type,
                                                 const std::string& where) {
  std::shared_ptr<AssetBundle> target;
  std::string bundleName = std::string(mData.name);
  if (link.bundle == 0) {
    // Requires the bundle to be owned by a shared_ptr; shared_from_this throws otherwise.
    target = std::static_pointer_cast<AssetBundle>(mBundle.shared_from_this());
  } else {
    bundleName = std::string(mData.dependencies[link.bundle - 1]);
    target = AssetBundle::FindLoaded(bundleName);
  }
  // Built up front because every warning below starts with it; a sub-asset shows as 'asset:sub'.
  const std::string what = "Field '" + where + "': link to '" + std::string(link.asset) +
                           (link.hasSub ? ":" + std::string(link.sub) : std::string()) + "' of bundle '" +
                           bundleName + "'";
  if (!target) {
    Debug::LogWarning(what + " unresolved: the bundle is not loaded");
    return nullptr;
  }
  if (link.hasSub) {
    // A sub-asset is looked up as a sprite of an atlas. The first sprite matching both name and
    // requested type wins, and a missing atlas and a missing sprite end in the same warning.
    auto atlas = target->LoadAsset<SpriteAtlas>(link.asset);
    if (atlas) {
      for (const auto& s : atlas->packedSprites())
        if (s->name() == link.sub && type.is(*s)) return s;
    }
    Debug::LogWarning(what + " unresolved");
    return nullptr;
  }
  auto found = target->LoadAsset(link.asset, type);
  if (!found) Debug::LogWarning(what + " unresolved");
  return found;
}

}  // namespace engine
