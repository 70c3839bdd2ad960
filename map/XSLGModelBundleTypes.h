#pragma once
// The map model components as scenes in bundles carry them: XSLGModelMeta with its saved values
// (clip records included), XSLGModelPlay, XSLGLocalModelBatchTest and XSLGLocalModelRoot.

class XSLGModelBundleTypes {
 public:
  // Main thread, at start-up (from XMapBundleTypes::Register).
  static void Register();
};
