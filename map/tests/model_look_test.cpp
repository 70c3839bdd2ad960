// The look of map models: the shadow change step with a real shadow light, halo, tint,
// specular, sorting, and the scene player that pushes them every frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/SortingLayer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "map/XSLGModelPlay.h"
#include "map/tests/ModelTestKit.h"
#include "render/XShadowLight.h"

namespace {

using modeltest::Row;
using Shadow = XSLGAnimShadowMode;

// Adds a named child with a renderer of its own and returns the renderer; the tests reach the
// object through gameObject(). Passing false to SetParent keeps the child's local placement, not
// its world placement.
engine::MeshRenderer* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go->AddComponent<engine::MeshRenderer>();
}

// Reads the last component of the fade vector from the renderer's property block. In the steps
// below it is 1 while the plane shadow is to show and 0 in the other modes, or when the light is
// off.
float FadeW(const engine::Renderer* r) { return r->propertyBlock().GetVector("_ShadowFadeOut").w; }

// The steps of the table run in order on one unit, and each starts from the state the step before
// it left. Moving, adding or removing a row changes what the rows after it should expect, the
// apply counts above all.
TEST(ModelShadow, TheChangeStepMovesBetweenQuadPlaneAndOffWithARealLight) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  engine::MeshRenderer* quad = Child(u.root, "shadow");
  auto* light = engine::GameObject::Create("light")->AddComponent<XShadowLight>();
  // The light's direction has x = 0.3 while the model's own, set below, has x = 0. The "dirX"
  // column therefore tells which of the two directions is in the renderers' block.
  light->shadowLightDir = {0.3f, -1, 0.2f, 0};
  light->shadowColor = {0.1f, 0.1f, 0.1f, 0.6f};
  u.meta->shadowLightDir = {0, -1, 0, 0};
  u.meta->Edit_SetBackerShadowObj(quad->gameObject());
  // The clip starts a quarter of a frame in and runs for one step before time is stopped, so the
  // row is held inside a frame and not on its border.
  modeltest::StartWithPhase(u.meta, 0.25f / 30);
  world.Step(1.0 / 60);
  engine::Time::set_timeScale(0);  // the row stays: every apply below is the shadow's
  // One more step with time already stopped, before the first count is taken, so that work left
  // over from the moving clip is not counted as a shadow apply.
  world.Step(1.0 / 60);

  // One row is an action and the full state expected after it. "applies" is the difference made by
  // the action alone, not a running total.
  struct Step {
    const char* what;
    std::function<void()> act;
    Shadow applied;
    bool quadActive;
    float w;           // "_ShadowFadeOut".w on the renderers
    float dirX;        // "_ShadowLightDir".x on the renderers
    int applies;       // block applies to the body by the step
  } steps[] = {
      {"quad at first", [] {}, Shadow::Quad, true, 0, 0, 0},
      {"plane, no light", [&] { u.meta->set_bakerShadowMode(Shadow::Plane); }, Shadow::Plane, false, 1, 0, 1},
      {"quad", [&] { u.meta->set_bakerShadowMode(Shadow::Quad); }, Shadow::Quad, true, 0, 0, 1},
      {"quad again", [&] { u.meta->set_bakerShadowMode(Shadow::Quad); }, Shadow::Quad, true, 0, 0, 0},
      {"plane from the light",
       [&] {
         // The light is given before the mode changes, and both calls together cost one block
         // apply. After that the direction is the light's, 0.3, and it stays 0.3 in the rows
         // below, even in modes that draw no plane.
         u.meta->SetBackerShadowLight(light);
         u.meta->set_bakerShadowMode(Shadow::Plane);
       },
       Shadow::Plane, false, 1, 0.3f, 1},
      {"a frame, nothing changed", [&] { world.Step(1.0 / 60); }, Shadow::Plane, false, 1, 0.3f, 0},
      {"light off, next frame",
       [&] {
         // Switching the light off calls nothing on the model; the change is found during the next
         // frame, hence the step. The mode stays Plane and the fade value alone drops from 1 to 0.
         light->set_enabled(false);
         world.Step(1.0 / 60);
       },
       Shadow::Plane, false, 0, 0.3f, 1},
      {"light on, next frame",
       [&] {
         // The way back works the same: the model sees the enabled light in the next frame, and
         // the fade value returns to 1 with one apply, without a new mode being set.
         light->set_enabled(true);
         world.Step(1.0 / 60);
       },
       Shadow::Plane, false, 1, 0.3f, 1},
      {"hidden", [&] { u.meta->SetBackerShadowVisible(false); }, Shadow::None, false, 0, 0.3f, 1},
      {"hidden again", [&] { u.meta->SetBackerShadowVisible(false); }, Shadow::None, false, 0, 0.3f, 0},
      {"shown as plane", [&] { u.meta->SetBackerShadowVisible(true, Shadow::Plane); }, Shadow::Plane, false, 1, 0.3f, 1},
      {"left to the light", [&] { u.meta->set_bakerShadowMode(Shadow::Light); }, Shadow::Light, false, 0, 0.3f, 1},
      {"shown as quad", [&] { u.meta->SetBackerShadowVisible(true); }, Shadow::Quad, true, 0, 0.3f, 0},
  };
  // The last row shows what the apply count measures. Going from Light to Quad turns the quad
  // object on, but the fade value is 0 in both modes and the direction stays 0.3, so the block is
  // unchanged and the count is 0.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The count is read before the action because it grows over the whole test; the check at the
    // end of the loop compares only the growth.
    const long long before = u.body->propertyBlockApplyCount();
    s.act();
    EXPECT_EQ(u.meta->appliedShadowMode(), s.applied);
    EXPECT_EQ(u.meta->bakerShadowMode(), s.applied);
    EXPECT_EQ(quad->gameObject()->activeSelf(), s.quadActive);
    // The exact comparison of floats is sound here: the values are set to 0 or 1 and not computed
    // in fractions.
    EXPECT_EQ(FadeW(u.body), s.w);
    EXPECT_EQ(u.body->propertyBlock().GetVector("_ShadowLightDir").x, s.dirX);
    EXPECT_EQ(u.body->propertyBlockApplyCount() - before, s.applies);
  }
  EXPECT_EQ(u.meta->shadowLightDir, light->shadowLightDir);  // the light copied its values in
  EXPECT_EQ(u.meta->shadowColor, light->shadowColor);
  EXPECT_FALSE(quad->HasPropertyBlock());  // the model's block never reaches the quad

  engine::DestroyImmediate(light->gameObject());  // a destroyed light is skipped
  // The last row left the quad, so this is a real change back to the plane. With the light
  // destroyed nothing reports it as disabled, and the fade value must come out as 1 and not as the
  // 0 of a light that is off.
  u.meta->set_bakerShadowMode(Shadow::Plane);
  world.Step(1.0 / 60);
  EXPECT_EQ(FadeW(u.body), 1.0f);
  // The time scale belongs to the engine and not to this world, so it has to be put back or later
  // tests in the same process would run with frozen clips. The checks above are all EXPECT, which
  // do not leave the test early.
  engine::Time::set_timeScale(1);
}

TEST(ModelLook, HaloColourShowsOnlyWhileVisible) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  engine::MeshRenderer* halo = Child(u.root, "halo");
  // Handing over the halo object switches it off at once, since the halo starts hidden. The object
  // was active until then.
  u.meta->Edit_SetBackerHaloObj(halo->gameObject());
  EXPECT_FALSE(halo->gameObject()->activeSelf());
  u.meta->SetHaloColor(engine::Color::red());  // hidden: dropped
  // The refused colour is not kept for later either: the stored colour is still the white it
  // started with, and showing the halo does not bring the red back by itself.
  EXPECT_EQ(u.meta->haloColor(), engine::Color::white());
  EXPECT_FALSE(halo->HasPropertyBlock());

  u.meta->SetBackerHaloVisible(true);
  EXPECT_TRUE(halo->gameObject()->activeSelf());
  // The same call as before now goes through, because the halo is visible. The colour is stored
  // and written to the halo's block in one go.
  u.meta->SetHaloColor(engine::Color::red());
  EXPECT_EQ(u.meta->haloColor(), engine::Color::red());
  EXPECT_EQ(halo->propertyBlock().GetColor("_HaloColor"), engine::Color::red());
  EXPECT_FALSE(u.body->propertyBlock().Has("_HaloColor"));  // the halo has its own block

  u.meta->set_haloVisible(false);
  u.meta->SetHaloColor(engine::Color::blue());
  // Blue was sent while the halo was hidden, so the last colour accepted, red, remains.
  EXPECT_EQ(u.meta->haloColor(), engine::Color::red());
  // Scale does not follow the rule for colour: it reaches the halo's transform although the halo
  // is hidden at this point.
  u.meta->SetHaloScale(2);
  EXPECT_EQ(halo->transform()->localScale(), engine::Vector3(2, 2, 2));
  engine::DestroyImmediate(halo->gameObject());
  u.meta->set_haloVisible(true);  // a destroyed halo is skipped
  u.meta->SetHaloColor(engine::Color::blue());
  // Nothing can be read from the destroyed halo any more, so these last calls are checked only by
  // returning without a crash.
  u.meta->SetHaloScale(3);
}

// The apply count is what is tested here. Setting the starting tint, white, costs nothing, the
// first new tint costs one apply, and repeating it leaves the count at 1.
TEST(ModelLook, TintIsAppliedOnlyWhenItChanges) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  u.meta->SetModelColor(engine::Color::white());
  EXPECT_EQ(u.body->propertyBlockApplyCount(), 0);
  u.meta->SetModelColor({1, 0.5f, 0.5f, 1});
  EXPECT_EQ(u.body->propertyBlock().GetColor("_MainColor"), engine::Color(1, 0.5f, 0.5f, 1));
  u.meta->SetModelColor({1, 0.5f, 0.5f, 1});
  EXPECT_EQ(u.body->propertyBlockApplyCount(), 1);
}

TEST(ModelLook, SpecularShowsTheScriptsValuesAndHidingRestoresTheMaterials) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  // Without the material's scale-offset nothing happens.
  u.body->set_sharedMaterial(engine::Material::Create("QV/MapUnit"));
  // The material was just created and has no "_SpecularCap_ScaleOffset" set. The call must then
  // leave no trace: neither a "modelSpecular" record nor a property block on the renderer.
  u.meta->SetModelSpecular(true, 1, 2, 3, 4);
  EXPECT_EQ(u.meta->modelSpecular, nullptr);
  EXPECT_FALSE(u.body->HasPropertyBlock());

  // The values of this material differ from those the script passes, in the colour, the arguments
  // and the scale-offset. Each check can thus tell a value set by the script from one restored
  // from the material.
  auto body = engine::Material::Create("QV/MapUnit");
  body->SetColor("_SpecularColor", {0.2f, 0.3f, 0.4f, 1});
  body->SetVector("_SpecularArgs", {5, 6, 0, 0});
  body->SetVector("_SpecularCap_ScaleOffset", {0.5f, 0.5f, 0, 0.5f});
  u.body->set_sharedMaterial(body);
  // One call of SetModelSpecular and the three block values expected after it. The colour is
  // optional because leaving it out is a case of its own, which gives white.
  struct Case {
    bool show;
    std::optional<std::string> color;
    engine::Color expectColor;
    engine::Vector4 args, scaleOffset;
  } cases[] = {
      {true, std::nullopt, engine::Color::white(), {0.1f, 0.1f, 0, 0}, {1, 2, 3, 4}},
      {true, "", engine::Color::white(), {0.1f, 0.1f, 0, 0}, {1, 2, 3, 4}},
      {true, "ff00008", engine::Color::clear(), {0.1f, 0.1f, 0, 0}, {1, 2, 3, 4}},  // seven digits
      {true, "ff000080", {1, 0, 0, 128 / 255.0f}, {0.1f, 0.1f, 0, 0}, {1, 2, 3, 4}},
      {false, "ff000080", {0.2f, 0.3f, 0.4f, 1}, {5, 6, 0, 0}, {0.5f, 0.5f, 0, 0.5f}},
  };
  // The cases share one unit, and the hiding case comes last on purpose: it needs values shown
  // before it that it can replace. It also passes a colour, which must be ignored in favour of the
  // material's (0.2, 0.3, 0.4, 1).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color.value_or("(none)") + (c.show ? " shown" : " hidden"));
    // The two specular arguments are left out here, so the 0.1 and 0.1 expected while shown are
    // their defaults. The colour text is read as pairs of hex digits for red, green, blue and
    // alpha: "ff000080" gives red 1 and alpha 0x80 = 128, which is 128 / 255.
    u.meta->SetModelSpecular(c.show, 1, 2, 3, 4, c.color);
    const engine::MaterialPropertyBlock& b = u.body->propertyBlock();
    EXPECT_EQ(b.GetColor("_SpecularColor"), c.expectColor);
    EXPECT_EQ(b.GetVector("_SpecularArgs"), c.args);
    EXPECT_EQ(b.GetVector("_SpecularCap_ScaleOffset"), c.scaleOffset);
  }
  // After the hiding case the specular is shown again, this time with both arguments given. They
  // land in x and y of "_SpecularArgs" in the order they are passed.
  u.meta->SetModelSpecular(true, 0, 0, 0, 0, "", 0.7f, 0.9f);
  EXPECT_EQ(u.body->propertyBlock().GetVector("_SpecularArgs"), engine::Vector4(0.7f, 0.9f, 0, 0));
}

TEST(ModelLook, SortingReachesEveryRendererOnceABandIsSet) {
  engine::World world;
  // The list of sorting layers is shared by the whole process, so it is saved here and put back at
  // the end of the test. A check that leaves early in between would skip that.
  const std::vector<std::string> saved = engine::SortingLayer::layers();
  engine::SortingLayer::SetLayers({"Default", "MapArmy"});
  modeltest::Unit u = modeltest::MakeUnit();
  engine::MeshRenderer* quad = Child(u.root, "shadow");
  engine::MeshRenderer* halo = Child(u.root, "halo");
  u.meta->Edit_SetBackerShadowObj(quad->gameObject());
  u.meta->Edit_SetBackerHaloObj(halo->gameObject());
  // With an undefined layer the order is only remembered in the model's field: it becomes 5 while
  // the renderers stay at 0.
  u.meta->ExChangeSorting(XSortingLayer::Undefined, 5);
  EXPECT_EQ(u.meta->modelSortingOrderId, 5);
  EXPECT_EQ(u.body->sortingOrder(), 0);
  // A real layer pushes both the layer and the order to the renderers, with the new order 3 and
  // not the remembered 5.
  u.meta->ExChangeSorting(XSortingLayer::MapArmy, 3);
  // The casts give the braced list a single element type. A range-for needs that to deduce the
  // list, whatever the type of the loop variable is. The quad and the halo are in the list because
  // sorting has to cover them as well as the unit's own renderers.
  for (engine::Renderer* r : {static_cast<engine::Renderer*>(u.body), static_cast<engine::Renderer*>(u.weapon),
                              static_cast<engine::Renderer*>(quad), static_cast<engine::Renderer*>(halo)}) {
    EXPECT_EQ(r->sortingLayerName(), "MapArmy");
    EXPECT_EQ(r->sortingOrder(), 3);
  }
  engine::SortingLayer::SetLayers(saved);
}

TEST(ModelPlay, StylesAndPlaysEveryModelAndThenAppliesNothingWhileUnchanged) {
  engine::World world;
  engine::GameObject* scene = engine::GameObject::Create("army");
  modeltest::Unit a = modeltest::MakeUnit();
  modeltest::Unit b = modeltest::MakeUnit();
  a.root->transform()->SetParent(scene->transform(), false);
  b.root->transform()->SetParent(scene->transform(), false);
  // A rate set by hand on one model, so that the later check can see whether the player leaves it
  // alone or overwrites it.
  b.meta->bakerPlayFps = 15;
  // Only the first unit gets a halo object. The second must still report its halo as visible,
  // which shows that the flag is kept without an object behind it.
  engine::MeshRenderer* halo = Child(a.root, "halo");
  a.meta->Edit_SetBackerHaloObj(halo->gameObject());
  // The component sits on the parent of both units, and its fields are filled in before the first
  // step. That one step has to find the models and push all the values to them.
  auto* play = scene->AddComponent<XSLGModelPlay>();
  play->modelColor = {0.5f, 0.5f, 1, 1};
  play->playCurAnimId = 21;
  play->useHalo = true;
  play->haloColor = engine::Color::green();
  play->bakerShadowMode = Shadow::None;

  world.Step(1.0 / 60);
  // The list was not filled by the test: the player collected the two models below its own object.
  ASSERT_EQ(play->modelMetaList.size(), 2u);
  for (const modeltest::Unit* u : {&a, &b}) {
    EXPECT_EQ(u->meta->runtimeAnimId, 21);
    EXPECT_EQ(u->meta->bakerCurAnimId, 21);
    EXPECT_EQ(u->body->propertyBlock().GetColor("_MainColor"), play->modelColor);
    EXPECT_EQ(u->meta->appliedShadowMode(), Shadow::None);
    EXPECT_TRUE(u->meta->haloVisible());
  }
  EXPECT_EQ(a.meta->haloColor(), engine::Color::green());
  EXPECT_EQ(b.meta->bakerPlayFps, 15);  // playFps -1 keeps each model's rate

  // Frozen time: the rows stay, and the player's pushes are comparisons only.
  engine::Time::set_timeScale(0);
  // One step with frozen time runs before the count is read, so that whatever the last moving
  // frame left to apply is done. The five steps after it must then add nothing.
  world.Step(1.0 / 60);
  const long long applies = a.body->propertyBlockApplyCount();
  world.StepFrames(5, 1.0 / 60);
  EXPECT_EQ(a.body->propertyBlockApplyCount(), applies);
  // Time has to run again before the next part: with frozen time the row would stay at 0 whatever
  // the rate is, and the check would prove nothing.
  engine::Time::set_timeScale(1);

  // Rate 0 holds a looping clip on its first frame.
  play->playFps = 0;
  play->playCurAnimId = 1;
  // The changed fields are pushed by an explicit call here, not left to the next frame.
  play->PlayModels();
  // Ten steps are a sixth of a second. At 15 frames per second that would be 2.5 frames, so a row
  // still at 0 shows that the rate of 0 was taken as a real rate, unlike -1, which leaves the
  // model's own.
  world.StepFrames(10, 1.0 / 60);
  EXPECT_EQ(a.meta->bakerPlayFps, 0);
  EXPECT_EQ(Row(a.body), 0);
}

TEST(ModelPlay, BatchTestPushesShadowModeLightAndRenderQueue) {
  engine::World world;
  engine::GameObject* scene = engine::GameObject::Create("batch");
  modeltest::Unit a = modeltest::MakeUnit();
  a.root->transform()->SetParent(scene->transform(), false);
  // The material is held here as well as by the renderer, so the queue the batch component writes
  // can be read back from the same object.
  auto mat = engine::Material::Create("QV/MapUnit");
  a.body->set_sharedMaterial(mat);
  engine::GameObject* lightGo = engine::GameObject::Create("light");
  lightGo->transform()->SetParent(scene->transform(), false);
  auto* light = lightGo->AddComponent<XShadowLight>();
  // The scene is switched off before the component is added. Otherwise the component would become
  // enabled inside AddComponent and push its values before the mode and the queue below were set.
  scene->SetActive(false);
  auto* batch = scene->AddComponent<XSLGLocalModelBatchTest>();
  batch->shadowMode = Shadow::Plane;
  batch->renderQueue = 2450;
  scene->SetActive(true);  // enabled: pushes at once
  EXPECT_EQ(a.meta->appliedShadowMode(), Shadow::Plane);
  // Nothing hands the light to the component; it is found below the scene object and passed on to
  // the model.
  EXPECT_EQ(a.meta->shadowLight.Get(), light);
  EXPECT_EQ(mat->renderQueue(), 2450);
  batch->SetLocalModelBatchTest(false);  // nothing
}

}  // namespace
