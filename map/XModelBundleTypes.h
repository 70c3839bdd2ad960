#pragma once
// The character model components as scenes in bundles carry them (XModelMeta, XModelPartMeta,
// XModelMorph, XModelSample) and the body-morph factor sets as data assets (XModelMorphAsset).

#include "engine/MonoBehaviour.h"

// An empty marker component.
class XModelSample : public engine::MonoBehaviour {};

class XModelBundleTypes {
 public:
  // Main thread, at start-up (from XMapBundleTypes::Register).
  static void Register();
};
