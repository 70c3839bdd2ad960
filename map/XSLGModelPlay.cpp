/*
 * Passes one set of look and play settings down to the models below an object. Start gathers the
 * models, styles them and plays them; OnEnable plays whatever list is held at that moment. Update
 * then repeats colour, light and shadow mode, relying on the model's setters to stop early when
 * nothing changed. The batch component does a similar push in one go, without keeping a list.
 */
#include "map/XSLGModelPlay.h"

#include "render/XShadowLight.h"

bool XSLGModelPlay::PlayModels() {
  for (const engine::Ref<XSLGModelMeta>& ref : modelMetaList) {
    XSLGModelMeta* model = ref.Get();
    if (!model) continue;
    model->bakerPlayTime = playBeginTime;
    // A rate of 0 is passed on too; only negative values keep the model's own. Time and rate are
    // set before the play request so that they are in place when it runs.
    if (playFps >= 0) model->bakerPlayFps = playFps;
    model->PlayModelAnim(playCurAnimId, XSLGAnimPlayMode::None, 0, false);
  }
  return true;
}

void XSLGModelPlay::OnEnable() { PlayModels(); }

void XSLGModelPlay::Start() {
  modelMetaList.clear();
  // Passing true includes models on inactive objects.
  for (XSLGModelMeta* model : gameObject()->GetComponentsInChildren<XSLGModelMeta>(true))
    modelMetaList.emplace_back(model);
  for (const engine::Ref<XSLGModelMeta>& ref : modelMetaList) {
    XSLGModelMeta* model = ref.Get();
    if (!model) continue;  // an earlier model's step may have destroyed it
    model->SetModelColor(modelColor);
    // The light goes in before the mode, because switching to Plane makes the model read
    // shadowLight straight away.
    model->shadowLight = shadowLight;
    model->set_bakerShadowMode(bakerShadowMode);
    if (modelSortingLayer != XSortingLayer::Undefined) model->ExChangeSorting(modelSortingLayer, modelSortingOrderId);
    // Visibility comes first, since SetHaloColor drops a colour given to a hidden halo.
    model->set_haloVisible(useHalo);
    if (useHalo) model->SetHaloColor(haloColor);
  }
  PlayModels();
}

void XSLGModelPlay::Update() {
  // Each write is a comparison while nothing changed.
  for (const engine::Ref<XSLGModelMeta>& ref : modelMetaList) {
    XSLGModelMeta* model = ref.Get();
    if (!model) continue;
    // Sorting and halo are not repeated here, so changes to those fields after Start do not reach
    // the models through this loop.
    model->SetModelColor(modelColor);
    model->shadowLight = shadowLight;
    model->set_bakerShadowMode(bakerShadowMode);
  }
}

std::shared_ptr<engine::Component> XSLGModelPlay::Clone() const {
  auto c = std::make_shared<XSLGModelPlay>();
  c->modelMetaList = modelMetaList;
  c->modelAnimIdList = modelAnimIdList;
  c->modelColor = modelColor;
  c->playCurAnimId = playCurAnimId;
  c->playBeginTime = playBeginTime;
  c->playFps = playFps;
  c->modelSortingLayer = modelSortingLayer;
  c->modelSortingOrderId = modelSortingOrderId;
  c->useHalo = useHalo;
  c->haloColor = haloColor;
  c->shadowLight = shadowLight;
  c->bakerShadowMode = bakerShadowMode;
  c->set_enabled(enabled());
  return c;
}

void XSLGModelPlay::RemapReferences(const engine::ObjectRemap& map) {
  for (auto& ref : modelMetaList) ref = map.Remap(ref);
  shadowLight = map.Remap(shadowLight);
}

void XSLGLocalModelBatchTest::SetLocalModelBatchTest(bool b) {
  // False leaves everything as it is; it does not undo an earlier push.
  if (!b) return;
  engine::GameObject* go = gameObject();
  std::vector<XShadowLight*> lights = go->GetComponentsInChildren<XShadowLight>(false);
  // With no active light below the object this is null, which clears the light on each model.
  engine::Ref<XShadowLight> light = lights.empty() ? nullptr : lights.front();
  for (XSLGModelMeta* model : go->GetComponentsInChildren<XSLGModelMeta>(true)) {
    model->set_bakerShadowMode(shadowMode);
    model->shadowLight = light;
  }
  if (renderQueue == -1) return;
  // The queue is written to the shared material, so other renderers using that material are
  // affected too.
  for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
    if (engine::Material* m = r->sharedMaterial()) m->set_renderQueue(renderQueue);
}

std::shared_ptr<engine::Component> XSLGLocalModelBatchTest::Clone() const {
  auto c = std::make_shared<XSLGLocalModelBatchTest>();
  c->shadowMode = shadowMode;
  c->renderQueue = renderQueue;
  c->set_enabled(enabled());
  return c;
}

std::shared_ptr<engine::Component> XSLGLocalModelRoot::Clone() const {
  auto c = std::make_shared<XSLGLocalModelRoot>();
  c->set_enabled(enabled());
  return c;
}
