#pragma once
// Stencil variants of UI materials, shared and counted: a mask or a masked graphic asks for its
// base material with a stencil reference, operation, comparison, colour write mask and read and
// write masks; the same request gets the same material, which goes when its last user removes
// it. The variant is a copy of the base with the values "_Stencil", "_StencilOp",
// "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask" and "_UseUIAlphaClip"
// set (the alpha-clip keyword "UNITY_UI_ALPHACLIP" on when the operation writes the stencil).
// A reference of 0 or below with all colour channels written needs no variant: the base is
// answered as it is.

#include <memory>

namespace engine {

class Material;

enum class StencilOp { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4, Invert = 5,
                       IncrementWrap = 6, DecrementWrap = 7 };
enum class CompareFunction { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                             GreaterEqual = 7, Always = 8 };
enum class ColorWriteMask { None = 0, Alpha = 1, Blue = 2, Green = 4, Red = 8, All = 15 };

class StencilMaterial {
 public:
  static std::shared_ptr<Material> Add(const std::shared_ptr<Material>& baseMat, int stencilID, StencilOp operation,
                                       CompareFunction compareFunction, ColorWriteMask colorWriteMask,
                                       int readMask = 255, int writeMask = 255);
  // One user less of a variant (a base material or null is ignored).
  static void Remove(const std::shared_ptr<Material>& customMat);
  // The variants alive now.
  static int count();

 private:
  friend class World;
  static void ClearAll();
};

}  // namespace engine
