/*
 * Connects stored type names with loaders that fill an object's fields from its serialized record.
 * Register hands the loaders to the engine's two registries, one for data assets and one for
 * components; the helpers above it turn stored lists into dictionaries, texts, numbers and fonts.
 * Type and field names are keys into the stored data, so their spelling has to match what the
 * bundles hold.
 */
#include "res/XResBundleTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/DataAsset.h"
#include "engine/SdfTextAssets.h"
#include "engine/Log.h"
#include "engine/SerializedFields.h"
#include "engine/TextAsset.h"
#include "res/XConfTabAsset.h"
#include "res/XFontMeta.h"
#include "res/XImageCompress.h"
#include "res/XImageCompressMeta.h"
#include "res/XResBranch.h"
#include "res/XSceneTimer.h"
#include "res/XShaderAsset.h"
#include "res/XSimplePool.h"
#include "res/XTexxMetaUtility.h"
#include "res/XUISpriteAtlasListener.h"

namespace {

// An ordered dictionary as its stored pair list (records of k and v); none when not stored.
template <class Dict, class MakeValue>
std::shared_ptr<Dict> PairsOf(const engine::SerializedValue& stored, MakeValue makeValue) {
  // A table that is not stored stays null, while a stored empty list gives an empty dictionary.
  if (stored.IsNull()) return nullptr;
  std::vector<typename Dict::XKeyValDictPair> pairs;
  for (const auto& item : stored.AsArray()) {
    engine::SerializedFields pair = item.AsRecord();
    // A pair is added even when makeValue returns null. Dropping it would shift the later columns,
    // whose positions are the indexes into each row's values.
    pairs.emplace_back(pair["k"].AsText(), makeValue(pair["v"]));
  }
  auto dict = std::make_shared<Dict>();
  dict->LoadPairs(std::move(pairs));
  return dict;
}

std::vector<std::string> Texts(const engine::SerializedValue& stored) {
  std::vector<std::string> out;
  // One entry for each stored element, so indexes stay as stored; configuration rows and the
  // picture size lists rely on that.
  for (const auto& v : stored.AsArray()) out.push_back(v.AsText());
  return out;
}

// A stored list of links to fonts; links that give no font are left out.
std::shared_ptr<engine::SdfFontList> Fonts(const engine::SerializedValue& stored) {
  // The result is an empty list, not null, when no link gives a font.
  auto list = std::make_shared<engine::SdfFontList>();
  for (const auto& v : stored.AsArray())
    if (auto font = v.AsAsset<engine::SdfFontAsset>()) list->push_back(std::move(font));
  return list;
}

// Keeps one number for each stored element, so a size stays at the index of its picture name.
std::vector<float> Floats(const engine::SerializedValue& stored) {
  std::vector<float> out;
  for (const auto& v : stored.AsArray()) out.push_back(v.AsFloat());
  return out;
}

}  // namespace

// A type goes to the registry that fits its base class: DataAssetTypes for data assets,
// ComponentTypes for components. A new stored field needs a line in its type's loader, or it keeps
// the class's initial value.
void XResBundleTypes::Register() {
  using engine::SerializedFields;
  using engine::SerializedValue;

  engine::DataAssetTypes::Register<XShaderAsset>("XShaderAsset", [](XShaderAsset& a, const SerializedFields& f) {
    // Keeps a list that is not stored apart from an empty one: the first gives none, the second an
    // empty vector.
    auto list = [&f](const char* name) -> std::optional<std::vector<std::string>> {
      if (f[name].IsNull()) return std::nullopt;
      return Texts(f[name]);
    };
    a.shaderNameList = list("shaderNameList");
    a.shaderFileNameList = list("shaderFileNameList");
  });

  engine::DataAssetTypes::Register<XConfTabAsset>(
      "XConfTabAsset", [](XConfTabAsset& a, const SerializedFields& f) {
        a.confName = f["confName"].AsString();
        a.confTabCols = PairsOf<XConfTabAsset::Cols>(f["confTabCols"], [](const SerializedValue& v) {
          // A null record keeps its key and its position in the dictionary, with a null pointer as
          // value, so readers of the table must check the pointer.
          if (v.IsNull()) return std::shared_ptr<XConfAssetCol>();
          auto col = std::make_shared<XConfAssetCol>();
          col->colName = v.AsRecord()["colName"].AsText();
          return col;
        });
        a.confTabRows = PairsOf<XConfTabAsset::Rows>(f["confTabRows"], [](const SerializedValue& v) {
          if (v.IsNull()) return std::shared_ptr<XConfAssetRow>();
          auto row = std::make_shared<XConfAssetRow>();
          SerializedFields r = v.AsRecord();
          row->rowKey = r["rowKey"].AsText();
          // Value i belongs to the column at position i, so the values are taken in stored order
          // and none is left out.
          row->rowVals = Texts(r["rowVals"]);
          return row;
        });
      });

  engine::ComponentTypes::Register<XFontMeta>("XFontMeta", [](XFontMeta& m, const SerializedFields& f) {
    // Each link is added without a check, unlike in Fonts, so the list keeps the stored length and
    // order.
    for (const auto& mat : f["matList"].AsArray()) m.matList.push_back(mat.AsAsset<engine::Material>());
    m._button1 = static_cast<std::uint8_t>(f["_button1"].AsInt());
  });

  engine::ComponentTypes::Register<XSimplePool>("XSimplePool", [](XSimplePool& p, const SerializedFields& f) {
    p.glowUpMode = static_cast<XSimplePool::GlowUpMode>(f["glowUpMode"].AsInt(0));
    p.itemTemplate = engine::Ref<engine::GameObject>(f["itemTemplate"].AsObject<engine::GameObject>());
    // The field's present value is passed as the fallback, which leaves the defaults in the class
    // alone; the next three fields do the same.
    p.poolMaxSize = f["poolMaxSize"].AsInt(p.poolMaxSize);
    p.poolInitSize = f["poolInitSize"].AsInt(p.poolInitSize);
    p.glowUpCustom = f["glowUpCustom"].AsInt(p.glowUpCustom);
    p.objectOutCount = f["objectOutCount"].AsInt(p.objectOutCount);
  });

  // No field is read: the renderer reference is looked up in Awake.
  engine::ComponentTypes::Register<XImageCompress>("XImageCompress", {});

  engine::ComponentTypes::Register<XImageCompressMeta>("XImageCompressMeta",
                                                       [](XImageCompressMeta& m, const SerializedFields& f) {
                                                         // The three lists are read independently and their
                                                         // lengths are not evened out; the getters answer -1
                                                         // where a size list is too short.
                                                         m.imageName = Texts(f["imageName"]);
                                                         m.imageWidth = Floats(f["imageWidth"]);
                                                         m.imageHeight = Floats(f["imageHeight"]);
                                                       });

  // The text renderer's assets.
  engine::DataAssetTypes::Register<engine::SdfTextSettings>(
      "SdfTextSettings", [](engine::SdfTextSettings& a, const SerializedFields& f) {
        // Fallback fonts keep their stored order, less the links that give no font, so an index
        // here can differ from the stored one.
        a.fallbackFontAssets = Fonts(f["fallbackFontAssets"]);
        a.defaultSpriteAsset = f["defaultSpriteAsset"].AsAsset<engine::SdfSpriteAsset>();
        a.defaultFontAsset = f["defaultFontAsset"].AsAsset<engine::SdfFontAsset>();
        a.missingCharacterSpriteUnicode = static_cast<std::uint32_t>(f["missingCharacterSpriteUnicode"].AsLong());
      });
  engine::DataAssetTypes::Register<engine::SdfFontAsset>(
      "SdfFontAsset", [](engine::SdfFontAsset& a, const SerializedFields& f) {
        a.fallbackFontAssetTable = Fonts(f["fallbackFontAssetTable"]);
        a.material = f["material"].AsAsset<engine::Material>();
        // The metrics come as the bytes of a linked text asset, in the font-metrics format.
        if (auto bytes = f["metrics"].AsAsset<engine::TextAsset>()) {
          // When parsing fails, the metrics keep their initial state and the error is logged with
          // the asset's name. Without a linked text asset they also stay as they are, but nothing
          // is logged.
          std::string error;
          if (auto m = engine::SdfFontMetrics::Parse(bytes->bytes(), &error)) {
            a.metrics = std::move(*m);
          } else {
            engine::Debug::LogError(error + " | " + a.name());
          }
        }
      });
  // Has no fields to fill, yet the type is needed by links such as defaultSpriteAsset in the text
  // settings.
  engine::DataAssetTypes::Register<engine::SdfSpriteAsset>("SdfSpriteAsset", {});
  engine::DataAssetTypes::Register<XTexxMetaAsset>("XTexxMetaAsset", [](XTexxMetaAsset& a, const SerializedFields& f) {
    // The fallback for each of the four factors is 1, which leaves a size unchanged when
    // multiplied.
    a.texxScaleX = f["texxScaleX"].AsFloat(1);
    a.texxScaleY = f["texxScaleY"].AsFloat(1);
    a.texxScaleX_ori = f["texxScaleX_ori"].AsFloat(1);
    a.texxScaleY_ori = f["texxScaleY_ori"].AsFloat(1);
  });
  engine::ComponentTypes::Register<XUISpriteShow>("XUISpriteShow", [](XUISpriteShow& s, const SerializedFields& f) {
    s.oriEnabledFlag = f["oriEnabledFlag"].AsInt(0);
  });
  // The stored "_sprSize" goes through the setter, so whatever the setter does also happens on
  // loading.
  engine::ComponentTypes::Register<XUISpriteSetting>(
      "XUISpriteSetting", [](XUISpriteSetting& s, const SerializedFields& f) { s.set_sprSize(f["_sprSize"].AsVector2()); });
  // Nothing is read for the two branch components; the sprite one finds its image and renderer in
  // Awake.
  engine::ComponentTypes::Register<XResBranchSprite>("XResBranchSprite", {});
  engine::ComponentTypes::Register<XResBranchSpine>("XResBranchSpine", {});
  engine::ComponentTypes::Register<XSceneTimer>("XSceneTimer", [](XSceneTimer& t, const SerializedFields& f) {
    t.leftTime = f["leftTime"].AsFloat(0);
  });
  engine::ComponentTypes::Register<XSceneBehaviour>("XSceneBehaviour", {});
}
