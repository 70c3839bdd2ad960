/*
 * Hands out shared material variants from one list, matched by base material and stencil settings.
 * Add either raises the count of a matching entry or copies the base, writes the settings into the
 * copy and lists it; Remove lowers the count and drops the entry at zero. Each Add that answered a
 * variant therefore needs one Remove with that same material.
 */
#include "engine/ui/StencilMaterial.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Material.h"

namespace engine {
namespace {

// One variant with its key and its number of users. Holding the base keeps it alive, so its
// address cannot pass to another material and match by mistake.
struct Entry {
  std::shared_ptr<Material> baseMat;
  std::shared_ptr<Material> customMat;
  int count = 0;
  int stencilId = 0;
  StencilOp operation = StencilOp::Keep;
  CompareFunction compareFunction = CompareFunction::Always;
  int readMask = 0;
  int writeMask = 0;
  bool useAlphaClip = false;
  ColorWriteMask colorMask = ColorWriteMask::All;
};

std::vector<Entry>& List() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

std::shared_ptr<Material> StencilMaterial::Add(const std::shared_ptr<Material>& baseMat, int stencilID,
                                               StencilOp operation, CompareFunction compareFunction,
                                               ColorWriteMask colorWriteMask, int readMask, int writeMask) {
  // Reference 0 with all channels written gets the base back, while reference 0 with none written
  // still gets a variant. A null base comes back as null.
  if ((stencilID <= 0 && colorWriteMask == ColorWriteMask::All) || !baseMat) return baseMat;
  for (Entry& e : List()) {
    // The alpha-clip flag is left out of the match because it follows from the operation and write
    // mask, which are compared.
    if (e.baseMat == baseMat && e.stencilId == stencilID && e.operation == operation &&
        e.compareFunction == compareFunction && e.readMask == readMask && e.writeMask == writeMask &&
        e.colorMask == colorWriteMask) {
      ++e.count;
      return e.customMat;
    }
  }
  Entry e;
  e.count = 1;
  e.baseMat = baseMat;
  // The copy is taken once, and later requests share it as it stands.
  e.customMat = Material::CreateCopy(*baseMat);
  e.stencilId = stencilID;
  e.operation = operation;
  e.compareFunction = compareFunction;
  e.readMask = readMask;
  e.writeMask = writeMask;
  e.colorMask = colorWriteMask;
  // Only an operation that can change stencil bits clips: Replace with write mask 255 does, Keep
  // with 255 or Replace with 0 does not.
  e.useAlphaClip = operation != StencilOp::Keep && writeMask > 0;
  Material& m = *e.customMat;
  m.set_name("Stencil Id:" + std::to_string(stencilID) + ", Op:" + std::to_string(static_cast<int>(operation)) +
             ", Comp:" + std::to_string(static_cast<int>(compareFunction)) + ", WriteMask:" + std::to_string(writeMask) +
             ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" +
             std::to_string(static_cast<int>(colorWriteMask)) + ", AlphaClip:" + (e.useAlphaClip ? "1" : "0") +
             " (" + baseMat->name() + ")");
  m.SetFloat("_Stencil", static_cast<float>(stencilID));
  m.SetFloat("_StencilOp", static_cast<float>(operation));
  m.SetFloat("_StencilComp", static_cast<float>(compareFunction));
  m.SetFloat("_StencilReadMask", static_cast<float>(readMask));
  m.SetFloat("_StencilWriteMask", static_cast<float>(writeMask));
  m.SetFloat("_ColorMask", static_cast<float>(colorWriteMask));
  m.SetFloat("_UseUIAlphaClip", e.useAlphaClip ? 1.0f : 0.0f);
  if (e.useAlphaClip) {
    m.EnableKeyword("UNITY_UI_ALPHACLIP");
  } else {
    m.DisableKeyword("UNITY_UI_ALPHACLIP");
  }
  List().push_back(std::move(e));
  // Read from the list, as the local entry has been moved from.
  return List().back().customMat;
}

void StencilMaterial::Remove(const std::shared_ptr<Material>& customMat) {
  if (!customMat) return;
  auto& list = List();
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.customMat == customMat; });
  if (it == list.end()) return;
  if (--it->count > 0) return;
  // Only the list's share goes; a holder's own pointer keeps the material alive, but the next
  // equal request makes a new copy.
  list.erase(it);
}

int StencilMaterial::count() { return static_cast<int>(List().size()); }

// Drops entries whatever their counts; a Remove that comes later finds no match and does nothing.
void StencilMaterial::ClearAll() { List().clear(); }

}  // namespace engine
