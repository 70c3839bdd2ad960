/*
 * Converts baked model data to nested records and back. Write walks skins, bones, clips and frames
 * and flattens the matrices into float lists. Read goes down the same tree through ReadSkin,
 * ReadBone and ReadClip, which share the small typed accessors at the top. A failed check at any
 * depth throws Refused, which Read turns into its error text. Field names and matrix order are
 * spelled out separately on both sides, so a change to one side must be made on the other.
 */
#include "map/XModelBakeStore.h"

#include <cmath>
#include <utility>

#include "engine/DataAsset.h"
#include "foundation/XLog.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;
using engine::jet::ValueType;
using engine::jet::WriteBlock;
using engine::jet::WriteValue;

// Why a stored asset is refused.
struct Refused {
  // Starts with where() of the offending value, followed by what was expected there.
  std::string why;
};

// Being noreturn, it lets the checks below go straight on to use the value after the test. Read
// holds the handler, so the accessors must be called from inside its try block.
[[noreturn]] void Refuse(std::string why) { throw Refused{std::move(why)}; }

// Appends 16 floats with the column as the outer loop, so element (c, r) lands at offset c * 4 +
// r: column 3, row 1 is the 14th float, offset 13. MatrixAt reads by the same formula.
void MatrixFloats(const engine::Matrix4x4& m, std::vector<WriteValue>& out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out.push_back(WriteValue::Float(m.m[c][r]));
}

WriteValue Matrix(const engine::Matrix4x4& m) {
  std::vector<WriteValue> items;
  items.reserve(16);
  MatrixFloats(m, items);
  return WriteValue::Array(std::move(items));
}

// A stored value that must be of one type: a missing or mistyped count is refused rather than
// read as a default that might happen to fit.
const SerializedValue& Typed(const SerializedValue& v, ValueType type, const char* what) {
  // The match is exact, with no conversion between number types: a Long is refused where an Int is
  // asked for.
  if (v.type() != type) Refuse(v.where() + ": " + what);
  return v;
}

int32_t Int(const SerializedFields& f, const char* name) {
  return Typed(f[name], ValueType::Int, "a whole number is needed").AsInt();
}

std::vector<SerializedValue> Array(const SerializedFields& f, const char* name) {
  SerializedValue v = f[name];
  // A list that is not stored counts as empty. For bones and frames the count beside it must then
  // be 0, or the asset is refused.
  if (v.IsNull()) return {};
  return Typed(v, ValueType::Array, "a list is needed").AsArray();
}

// The exact length matters because MatrixAt indexes the result without checking it again.
std::vector<SerializedValue> Floats(const SerializedValue& v, std::size_t count) {
  std::vector<SerializedValue> items = Typed(v, ValueType::Array, "a list of numbers is needed").AsArray();
  if (items.size() != count)
    Refuse(v.where() + ": " + std::to_string(items.size()) + " numbers where " + std::to_string(count) +
           " are needed");
  return items;
}

// Accepts each of the four numeric types, so a matrix element stored as a whole number still
// reads.
float Number(const SerializedValue& v) {
  if (v.type() != ValueType::Float && v.type() != ValueType::Double && v.type() != ValueType::Int &&
      v.type() != ValueType::Long)
    Refuse(v.where() + ": a number is needed");
  return v.AsFloat();
}

// The caller guarantees 16 items from `first` on. With first = 16, column 1 and row 2 come from
// item 22.
engine::Matrix4x4 MatrixAt(const std::vector<SerializedValue>& items, std::size_t first) {
  engine::Matrix4x4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.m[c][r] = Number(items[first + static_cast<std::size_t>(c * 4 + r)]);
  return m;
}

// An index into a list of `count`, or -1 when `noneAllowed`.
int32_t Index(const SerializedFields& f, const char* name, int32_t count, bool noneAllowed) {
  int32_t i = Int(f, name);
  // For a count of 5 the values 0 to 4 pass and 5 is refused; -1 passes when noneAllowed is set,
  // and -2 is refused either way.
  if ((i < 0 && !(noneAllowed && i == -1)) || i >= count)
    Refuse(f[name].where() + ": " + std::to_string(i) + " is not a bone of " + std::to_string(count));
  return i;
}

// boneCount has already been matched with the stored bone list, so a parent or child link that
// passes here is a valid position in skinBones, even for a bone that is read later.
XSkinBoneData ReadBone(const SerializedFields& f, int32_t boneCount) {
  XSkinBoneData b;
  b.boneName = f["boneName"].AsText();
  b.boneBindpose = MatrixAt(Floats(f["boneBindpose"], 16), 0);
  b.boneInSkinIndex = Int(f, "boneInSkinIndex");
  // Only the lower end is checked, because this number is not used as a position in skinBones
  // here.
  if (b.boneInSkinIndex < -1) Refuse(f["boneInSkinIndex"].where() + ": below -1");
  b.boneParentIndex = Index(f, "boneParentIndex", boneCount, true);
  std::vector<SerializedValue> children = Array(f, "boneChildsIndex");
  // Limits the reserve below to the number of bones.
  if (children.size() > static_cast<std::size_t>(boneCount))
    Refuse(f["boneChildsIndex"].where() + ": more children than bones");
  b.boneChildsIndex.reserve(children.size());
  for (const SerializedValue& c : children) {
    int32_t i = Typed(c, ValueType::Int, "a whole number is needed").AsInt();
    if (i < 0 || i >= boneCount) Refuse(c.where() + ": " + std::to_string(i) + " is not a bone");
    b.boneChildsIndex.push_back(i);
  }
  return b;
}

// Reads one clip and proves that its block of rows fits the texture. The block is boneCount * 3
// texels wide and one row per frame high: 20 bones need 60 columns, so in a texture 64 wide and
// 128 high a clip of 30 frames can start at column 4 and row 98 at the latest.
XSkinClipData ReadClip(const SerializedFields& f, int32_t boneCount, int texWidth, int texHeight) {
  XSkinClipData c;
  c.clipName = f["clipName"].AsText();
  c.clipAnimId = Int(f, "clipAnimId");
  engine::Vector2 pos = Typed(f["clipAnimPos"], ValueType::Vector2, "a texel position is needed").AsVector2();
  // Written as a negated "all in range" so that NaN, which fails every comparison, is refused too.
  // It has to come before the casts to int, which are undefined for values an int cannot hold. A
  // position equal to the width or height passes here; the check on the clip's rows decides
  // whether anything may start there.
  if (!(pos.x >= 0 && pos.y >= 0 && pos.x <= texWidth && pos.y <= texHeight) || pos.x != std::floor(pos.x) ||
      pos.y != std::floor(pos.y))
    Refuse(f["clipAnimPos"].where() + ": not a texel of the animation texture");
  c.clipAnimPos = {static_cast<int>(pos.x), static_cast<int>(pos.y)};
  // The UV, length, frame time and loop flag are taken as they read, since no size or index in
  // this reader is derived from them.
  c.clipAnimUV = f["clipAnimUV"].AsVector2();
  c.clipLength = f["clipLength"].AsFloat();
  c.clipFps = Int(f, "clipFps");
  if (c.clipFps < 0) Refuse(f["clipFps"].where() + ": below 0");
  c.clipFrameCount = Int(f, "clipFrameCount");
  c.clipFrameTime = f["clipFrameTime"].AsFloat();
  c.clipLoop = f["clipLoop"].AsBool();

  std::vector<SerializedValue> frames = Array(f, "clipFrames");
  // The sign is tested before the cast, because a negative count would become a huge unsigned
  // number.
  if (c.clipFrameCount < 0 || frames.size() != static_cast<std::size_t>(c.clipFrameCount))
    Refuse(f["clipFrameCount"].where() + ": " + std::to_string(c.clipFrameCount) + " frames where " +
           std::to_string(frames.size()) + " are stored");
  // Inside the texture: a row of boneCount matrices for each frame.
  if (c.clipAnimPos.x + boneCount * XModelBakeStore::kBoneTexels > texWidth ||
      c.clipAnimPos.y + c.clipFrameCount > texHeight)
    Refuse(f["clipAnimPos"].where() + ": the clip's rows reach outside the animation texture");

  c.clipFrames.reserve(frames.size());
  // ReadSkin caps boneCount at kMaxBones, so this is at most 170 * 16 = 2720 floats a frame.
  const std::size_t floats = static_cast<std::size_t>(boneCount) * 16;
  for (const SerializedValue& frame : frames) {
    SerializedFields ff = Typed(frame, ValueType::Record, "a frame record is needed").AsRecord();
    // Each frame must hold the full set of matrices; a frame with fewer bones than the skin is
    // refused, not padded.
    std::vector<SerializedValue> items = Floats(ff["frameBoneMatrixes"], floats);
    XSkinFrameData& out = c.clipFrames.emplace_back();
    out.frameBoneMatrixes.reserve(static_cast<std::size_t>(boneCount));
    // `floats` is a multiple of 16, so the last step still has 16 items in front of it.
    for (std::size_t i = 0; i < floats; i += 16) out.frameBoneMatrixes.push_back(MatrixAt(items, i));
  }
  return c;
}

// The order matters: the bone count is verified first, then the texture size is settled, and only
// then are bones and clips read, as both rely on those numbers.
XSkinData ReadSkin(const SerializedFields& f) {
  XSkinData s;
  s.skinName = f["skinName"].AsText();
  std::vector<SerializedValue> bones = Array(f, "skinBones");
  s.skinBoneCount = Int(f, "skinBoneCount");
  if (s.skinBoneCount < 0 || static_cast<std::size_t>(s.skinBoneCount) != bones.size())
    Refuse(f["skinBoneCount"].where() + ": " + std::to_string(s.skinBoneCount) + " bones where " +
           std::to_string(bones.size()) + " are stored");
  // 512 / 3 rounds down to 170, so 170 bones pass and 171 are refused. The cap also keeps the
  // width sum in ReadClip small, well away from integer overflow.
  if (s.skinBoneCount > XModelBakeStore::kMaxBones)
    Refuse(f["skinBoneCount"].where() + ": more bones than a frame row holds");
  s.skinBoneRootIndex = Index(f, "skinBoneRootIndex", s.skinBoneCount, true);
  // No link at all is accepted, while a link that yields no texture is refused: the clip positions
  // could not be checked against the real size.
  if (!f["skinAnimTexture"].IsNull()) {
    s.skinAnimTexture = f["skinAnimTexture"].AsAsset<engine::Texture2D>();
    if (!s.skinAnimTexture) Refuse(f["skinAnimTexture"].where() + ": the animation texture is missing");
  }
  // Without a texture the clips are checked against a square of 512 by 512 texels.
  const int width = s.skinAnimTexture ? s.skinAnimTexture->width() : XModelBakeStore::kMaxTextureSide;
  const int height = s.skinAnimTexture ? s.skinAnimTexture->height() : XModelBakeStore::kMaxTextureSide;

  s.skinBones.reserve(bones.size());
  for (const SerializedValue& b : bones)
    s.skinBones.push_back(ReadBone(Typed(b, ValueType::Record, "a bone record is needed").AsRecord(),
                                   s.skinBoneCount));
  std::vector<SerializedValue> clips = Array(f, "skinClips");
  // Sized from the list really stored; clips have no separate count field to compare with.
  s.skinClips.reserve(clips.size());
  for (const SerializedValue& c : clips)
    s.skinClips.push_back(ReadClip(Typed(c, ValueType::Record, "a clip record is needed").AsRecord(),
                                   s.skinBoneCount, width, height));
  return s;
}

}  // namespace

// Builds the records from the inside out, moving each finished list into its parent. Counts are
// written as the asset states them and not recomputed, so skinBoneCount and clipFrameCount must
// equal their list sizes, or Read will refuse the result.
WriteBlock XModelBakeStore::Write(const XModelBakeAsset& asset, const TextureName& textureName) {
  std::vector<WriteValue> skins;
  for (std::size_t si = 0; si < asset.modelSkins.size(); ++si) {
    const XSkinData& s = asset.modelSkins[si];
    std::vector<WriteValue> bones, clips;
    for (const XSkinBoneData& b : s.skinBones) {
      std::vector<WriteValue> children;
      for (int32_t c : b.boneChildsIndex) children.push_back(WriteValue::Int(c));
      bones.push_back(WriteValue::Record({{"boneName", WriteValue::String(b.boneName)},
                                          {"boneBindpose", Matrix(b.boneBindpose)},
                                          {"boneInSkinIndex", WriteValue::Int(b.boneInSkinIndex)},
                                          {"boneParentIndex", WriteValue::Int(b.boneParentIndex)},
                                          {"boneChildsIndex", WriteValue::Array(std::move(children))}}));
    }
    for (const XSkinClipData& c : s.skinClips) {
      std::vector<WriteValue> frames;
      frames.reserve(c.clipFrames.size());
      for (const XSkinFrameData& fr : c.clipFrames) {
        std::vector<WriteValue> floats;
        // All matrices of a frame go into one flat list: 20 bones give 320 floats. Read finds the
        // bone borders again from skinBoneCount alone.
        floats.reserve(fr.frameBoneMatrixes.size() * 16);
        for (const engine::Matrix4x4& m : fr.frameBoneMatrixes) MatrixFloats(m, floats);
        frames.push_back(WriteValue::Record({{"frameBoneMatrixes", WriteValue::Array(std::move(floats))}}));
      }
      clips.push_back(WriteValue::Record(
          {{"clipName", WriteValue::String(c.clipName)},
           {"clipAnimId", WriteValue::Int(c.clipAnimId)},
           {"clipAnimPos", WriteValue::Floats(ValueType::Vector2, {static_cast<float>(c.clipAnimPos.x),
                                                                   static_cast<float>(c.clipAnimPos.y), 0, 0})},
           {"clipAnimUV", WriteValue::Floats(ValueType::Vector2, {c.clipAnimUV.x, c.clipAnimUV.y, 0, 0})},
           {"clipLength", WriteValue::Float(c.clipLength)},
           {"clipFps", WriteValue::Int(c.clipFps)},
           {"clipFrameCount", WriteValue::Int(c.clipFrameCount)},
           {"clipFrameTime", WriteValue::Float(c.clipFrameTime)},
           {"clipLoop", WriteValue::Bool(c.clipLoop)},
           {"clipFrames", WriteValue::Array(std::move(frames))}}));
    }
    // An unset function and an empty name both end in a None link, which Read accepts as a skin
    // without a texture.
    std::string texture = textureName ? textureName(si) : std::string();
    skins.push_back(WriteValue::Record(
        {{"skinName", WriteValue::String(s.skinName)},
         {"skinBoneRootIndex", WriteValue::Int(s.skinBoneRootIndex)},
         {"skinBoneCount", WriteValue::Int(s.skinBoneCount)},
         {"skinAnimTexture", texture.empty() ? WriteValue::None() : WriteValue::Asset(0, texture)},
         {"skinBones", WriteValue::Array(std::move(bones))},
         {"skinClips", WriteValue::Array(std::move(clips))}}));
  }
  return {{"modelName", WriteValue::String(asset.modelName)}, {"modelSkins", WriteValue::Array(std::move(skins))}};
}

// Works on locals and touches `out` only at the end. On success `error` keeps its earlier text, so
// callers must go by the return value. Exceptions other than Refused pass through to the caller.
bool XModelBakeStore::Read(const SerializedFields& fields, XModelBakeAsset& out, std::string& error) {
  try {
    std::string name = fields["modelName"].AsText();
    std::vector<XSkinData> skins;
    // A missing modelSkins list gives a model with no skins, not a refusal.
    std::vector<SerializedValue> stored = Array(fields, "modelSkins");
    skins.reserve(stored.size());
    for (const SerializedValue& s : stored)
      skins.push_back(ReadSkin(Typed(s, ValueType::Record, "a skin record is needed").AsRecord()));
    // Nothing after this point can refuse, so the asset changes as a whole or not at all.
    out.modelName = std::move(name);
    out.modelSkins = std::move(skins);
    return true;
  } catch (const Refused& r) {
    error = r.why;
    return false;
  }
}

void XModelBakeStore::Register() {
  engine::DataAssetTypes::Register<XModelBakeAsset>(
      "XModelBakeAsset", [](XModelBakeAsset& asset, const SerializedFields& fields) {
        std::string error;
        // Read leaves a refused asset untouched, so it stays as it was before this call and the
        // failure shows up only in the log.
        if (!Read(fields, asset, error))
          XLog::LogError("XModelBakeAsset '", asset.name(), "' refused | ", error);
      });
}
