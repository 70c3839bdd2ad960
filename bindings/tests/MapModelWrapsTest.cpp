// The map models as the scripts see them: each class offers exactly its listed members with their
// kinds, the enumerations their values, and scripts drive a baked model through them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptHandles.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "map/XModelBakeAsset.h"
#include "map/XSLGModelConst.h"
#include "map/XSLGModelMeta.h"
#include "render/XShadowLight.h"

namespace {

using wrapstest::Words;

// Holds the baked-model classes to a table of members and then drives them from Lua. The table is
// folded into one map of names and kinds per class and compared with what the fixture reports as
// offered. The remaining tests run a script that leaves its results in Lua globals, which the C++
// side reads back as text and compares. Objects made in C++ reach the scripts as globals, so
// changes made by a script can also be checked directly on the C++ object. The clip and group
// tables are static, so the test that replaces them has to restore them.
struct Listed {
  const char* cls;
  const char* kind;
  const char* names;
};
// Class names stand without the Tovrin prefix, and kinds are short codes that must equal what
// Offered reports: f, rw, srw, sr and c. New is listed among the functions here. The enumerations
// have no rows, as a separate test compares their values.
const Listed kListed[] = {
    {"XSLGModelMeta", "f",
     "InitModelMeta OnModelMetaStart SetAnimRandFactor BakerCurAnimIsLoop SetCurBakeRunAnimId ResetBakeRunAnim "
     "SetBackerShadowVisible SetBackerShadowLight SetModelColor SetModelSpecular SetBackerHaloVisible SetHaloColor "
     "SetHaloScale AddBakerAnimMat FindBakerAnimMat RemoveBakerAnimMat PlayModelAnim UpdateModelSortingLayer "
     "ExChangeSorting SetBakerAnimLoop OnModelUpdateLoop AddAnimGroup FindAnimGroup"},
    {"XSLGModelMeta", "rw",
     "modelRoot modelAnimMode modelIsInited modelMeshRenderList modelMeshFilterList animatorGroupIdList "
     "animatorGroupIdPathList animatorList runtimeAnimId runtimeAnimGroupId runtimeAnimCtrl bakerAnimIdList "
     "bakerAnimIdMatList bakerAnimTexSize bakerCurAnimId bakerPlayTime bakerPlayFrameIndex bakerAnimPlayMode "
     "bakerFrameDefault bakerPlayFps bakerAnimTransition bakerAnimTransitioning modelColor bakerAnimLooping "
     "bakerAnimLoopTime baseBakerAnimLoopTime bakerAnimLoopPassTime bakerAnimLoopIndex bakerAnimLoopIdList "
     "shadowObject shadowLight shadowColor shadowLightDir shadowFadeOut haloObject modelSortingLayer "
     "modelSortingOrderId bakerShadowMode haloVisible haloColor bakerMatBlock"},
    {"XSLGModelAnim", "f",
     "New GetAnimId GetAnimName IsAnimNameSameWithId IsIdleAnim IsIdleChild FindToBackAnimId IsAnimNeedBaker"},
    {"XSLGModelAnim", "srw", "modelAnimNameDict modelAnimIdDict baker_ModelAnimIdDict baker_ModelAnimTexSizeMax"},
    {"XSLGModelAnim", "sr",
     "AnimStateName AnimStateSwitchName AnimStateAutoSwitchName AnimStateWaitInitName idleName idle1Name "
     "idle2Name runName atkName walkName defName dieName default_IdleId baker_default_animId animIdleContent "
     "animToIdleContent"},
    {"XSLGModelAnim", "c", "idle=1 idle1=2 idle2=3 run=11 atk=21 walk=31 defend=41 die=81"},
    {"XSLGModelAnimGroup", "f", "New GetAnimGroupName GetAnimGroupId IsAnimIdInGroup"},
    {"XSLGModelAnimGroup", "srw", "modelAnimGroupNameDict modelAnimGroupIdDict animGroupIdChildDict"},
    {"XSLGModelAnimGroup", "sr", "groupAllName groupSceneName groupUIName"},
    {"XSLGModelAnimGroup", "c", "groupAll=0 groupScene=1 groupUI=2"},
};

// Supplies the Lua state to the tests through its base: they use state to run scripts, L for raw
// stack calls, and Offered, Global and Error to look at the outcome.
struct MapModelWraps : wrapstest::ScriptWrapsFixture {
  MapModelWraps() : ScriptWrapsFixture("mapmodelwraps") {}
};

// Compares in the direction of the table: a class that has no row in kListed is not looked at, so
// a new class needs a row before this test covers it.
TEST_F(MapModelWraps, EveryClassOffersExactlyItsListedMembers) {
  // Keyed by class, then by member name, with the kind as the value. Rows of the same class merge
  // into one inner map, so a name listed twice for a class would keep the kind of its later row.
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const Listed& l : kListed) {
    for (const std::string& word : Words(l.names)) {
      const std::string kind = l.kind;
      // For a word without an equals sign find gives npos, and substr(0, npos) below then takes
      // the whole word as the name.
      const auto eq = word.find('=');
      // A constant's value becomes part of its kind: "atk=21" is stored under atk as "c=21", while
      // "New" is stored under New as plain "f". A word in a "c" row must have its equals sign,
      // since substr(npos) throws std::out_of_range.
      expected[l.cls][word.substr(0, eq)] = kind == "c" ? "c" + word.substr(eq) : kind;
    }
  }
  // Whole maps are compared, so a missing member, an extra one, a different kind and a changed
  // constant all fail. The class name is streamed to tell which one it was.
  for (const auto& [cls, names] : expected) EXPECT_EQ(Offered(cls), names) << cls;
}

TEST_F(MapModelWraps, EnumerationsReadTheirValues) {
  // Lua's table.concat takes strings and numbers but raises an error on booleans, hence the
  // tostring around each comparison. Comparing with == also shows that a converted number and the
  // named value count as equal.
  state.DoString(R"(
    local P, S = Tovrin.XSLGAnimPlayMode, Tovrin.XSLGAnimShadowMode
    got = table.concat({
      tostring(P.IntToEnum(0) == P.None), tostring(P.IntToEnum(1) == P.Loop), tostring(P.IntToEnum(2) == P.Once),
      tostring(S.IntToEnum(0) == S.None), tostring(S.IntToEnum(1) == S.Quad), tostring(S.IntToEnum(2) == S.Plane),
      tostring(S.IntToEnum(3) == S.Light)}, " ")
  )");
  // Three results come from the play modes and four from the shadow modes, in the order the script
  // lists them.
  EXPECT_EQ(Global("got"), "true true true true true true true");
}

TEST_F(MapModelWraps, OverloadsChooseByArgumentType) {
  // Lua itself converts freely between 21 and "21", so the binding has to go by the argument's
  // real type. Each pair passes the same digits once as a number and once as text, and the two
  // answers must differ: clip 21 is baked, and group 2 does not hold clip 11.
  state.DoString(R"(
    local A, G = Tovrin.XSLGModelAnim, Tovrin.XSLGModelAnimGroup
    got = table.concat({tostring(A.IsAnimNeedBaker(21, false)), tostring(A.IsAnimNeedBaker("21", false)),
                        tostring(G.IsAnimIdInGroup(2, 11)), tostring(G.IsAnimIdInGroup("2", 11))}, " ")
  )");
  // Text is a name: no clip is called "21", and "2" is no group name, so group 0 holds everything.
  EXPECT_EQ(Global("got"), "true false false true");
}

// Reading bakerMatBlock from a script gives a separate block, and assigning the property stores
// it. A script that wants to change the model's block has to read it, edit it and write it back.
TEST_F(MapModelWraps, TheModelsPropertyBlockComesOutAsAValueAndGoesBack) {
  auto* model = engine::GameObject::Create("unit")->AddComponent<XSLGModelMeta>();
  model->bakerMatBlock().SetVector("_AnimFrameUV", {0.5f, 0.25f, 0, 0});
  // The model is passed as a Component pointer, and the script can still use the XSLGModelMeta
  // members on it. lua_setglobal pops the pushed value, which leaves the stack as it was.
  script::Push(L, static_cast<engine::Component*>(model));
  lua_setglobal(L, "model");
  state.DoString(R"(
    local block = model.bakerMatBlock
    got = block:GetVector("_AnimFrameUV").y .. " " .. tostring(block:HasProperty("_Missing")) .. " " ..
          tostring(block.isEmpty) .. " " .. tostring(Engine.MaterialPropertyBlock.New().isEmpty)
    block:SetFloat("_ShadowFade", 2)
    copied = model.bakerMatBlock:GetFloat("_ShadowFade")  -- a copy until written back
    model.bakerMatBlock = block
  )");
  // The parts are the y of the vector set from C++, a property nobody set, the emptiness of the
  // filled block, and that of a newly made one.
  EXPECT_EQ(Global("got"), "0.25 false false true");
  // This was read after SetFloat on the script's block but before the assignment, so the model
  // still answered 0 for the float it lacked.
  EXPECT_EQ(Global("copied"), "0");
  EXPECT_EQ(model->bakerMatBlock().GetFloat("_ShadowFade"), 2.0f);
  EXPECT_NE(Error("model.bakerMatBlock.isEmpty = true"), "no error");  // read-only
}

// Sets up a model, one baked clip and a light in C++, lets a script play and restyle the model,
// then checks both the values the script saw and the state left on the C++ objects.
TEST_F(MapModelWraps, ScriptsDriveABakedModel) {
  engine::GameObject* go = engine::GameObject::Create("unit");
  auto* body = go->AddComponent<engine::MeshRenderer>();
  auto* model = go->AddComponent<XSLGModelMeta>();
  model->InitModelMeta(XSLGAnimMode::AnimBakeBone);
  XSkinClipData hit;
  // The id has to match the clip the script plays: A.atk is 21, and FindBakerAnimMat(21) must find
  // this entry.
  hit.clipAnimId = 21;
  hit.clipFrameCount = 6;
  model->AddBakerAnimMat(hit, "body");
  auto* light = engine::GameObject::Create("light")->AddComponent<XShadowLight>();
  script::Push(L, static_cast<engine::Component*>(model));
  lua_setglobal(L, "model");
  script::Push(L, static_cast<engine::Component*>(light));
  lua_setglobal(L, "light");
  // The script plays clip 21 twice, by constant and by number, to show how a repeated request is
  // answered. It then sets colour, light, shadow mode, loop and specular on the same model. The
  // results are globals because locals would be out of reach for the checks below.
  state.DoString(R"(
    local A, P, S = Tovrin.XSLGModelAnim, Tovrin.XSLGAnimPlayMode, Tovrin.XSLGAnimShadowMode
    local baked, loops = A.IsAnimNeedBaker("die", true)
    need = tostring(baked) .. " " .. tostring(loops) .. " " .. A.GetAnimId("hit") .. " " .. A.animToIdleContent[21]
    model.bakerAnimTexSize = Engine.Vector2.New(4, 32)
    first = model:PlayModelAnim(A.atk, P.Once)
    again = model:PlayModelAnim(21, P.Once, 0)
    cur = model.bakerCurAnimId .. " " .. model.bakerAnimTexSize.y .. " " .. tostring(model:FindBakerAnimMat(21) ~= nil)
    model:SetModelColor(Engine.Color.New(1, 0, 0, 1))
    model:SetBackerShadowLight(light)
    model.bakerShadowMode = S.Plane
    mode = tostring(model.bakerShadowMode == S.Plane) .. " " .. model.shadowFadeOut.w
    model:SetBakerAnimLoop(true, 0, 2, 3)
    local ids = model.bakerAnimLoopIdList
    loop = ids.Length .. ":" .. ids[1] .. "," .. ids[2]
    model:SetModelSpecular(true, 1, 2, 3, 4)
    group = model:FindAnimGroup(7) == nil
  )");
  // IsAnimNeedBaker returns two values, here true for baked and false for looping. The clip name
  // "hit" maps to id 21, and the entry for 21 in animToIdleContent is 1.
  EXPECT_EQ(Global("need"), "true false 21 1");
  EXPECT_EQ(Global("first"), "true");
  // Asking for the clip that is already current, in the same Once mode, is refused and not
  // restarted.
  EXPECT_EQ(Global("again"), "false");
  EXPECT_EQ(Global("cur"), "21 32 true");
  EXPECT_EQ(Global("mode"), "true 1");
  EXPECT_EQ(Global("group"), "true");
  // The trailing arguments 2 and 3 of SetBakerAnimLoop become the id list. Scripts index it from
  // 1, so the text is the length 2, then ids[1] = 2 and ids[2] = 3.
  EXPECT_EQ(Global("loop"), "2:2,3");
  // The colour set on the model has to arrive in the property block of the renderer on the same
  // object, under _MainColor.
  EXPECT_EQ(body->propertyBlock().GetColor("_MainColor"), engine::Color::red());
  EXPECT_EQ(model->bakerAnimPlayMode, XSLGAnimPlayMode::Once);
  EXPECT_EQ(model->shadowLight.Get(), light);
}

}  // namespace

namespace {

TEST_F(MapModelWraps, ClipTablesSetToNilAreEmptyAndAnswerUnknownValues) {
  // The tables are class-wide: the test puts them back.
  const auto names = XSLGModelAnim::modelAnimNameDict;
  // Plain auto declares new objects, not references, so these hold the earlier contents while the
  // script assigns nil to the statics.
  const auto ids = XSLGModelAnim::modelAnimIdDict;
  const auto baker = XSLGModelAnim::baker_ModelAnimIdDict;
  const auto groupNames = XSLGModelAnimGroup::modelAnimGroupNameDict;
  const auto groupIds = XSLGModelAnimGroup::modelAnimGroupIdDict;
  const auto children = XSLGModelAnimGroup::animGroupIdChildDict;
  // All six tables are set to nil before the first lookup, so each answer shows how a lookup
  // behaves with nothing to search.
  state.DoString(R"(
    local A, G = Tovrin.XSLGModelAnim, Tovrin.XSLGModelAnimGroup
    A.modelAnimNameDict, A.modelAnimIdDict, A.baker_ModelAnimIdDict = nil, nil, nil
    G.modelAnimGroupNameDict, G.modelAnimGroupIdDict, G.animGroupIdChildDict = nil, nil, nil
    got = table.concat({A.GetAnimId("hit"), tostring(A.GetAnimName(21)), tostring(A.IsAnimNeedBaker(21, false)),
                        tostring(next(A.modelAnimNameDict)), tostring(G.IsAnimIdInGroup(1, 21))}, " ")
  )");
  // The tables go back before the result is compared, and the result itself is already held in the
  // Lua global got.
  XSLGModelAnim::modelAnimNameDict = names;
  XSLGModelAnim::modelAnimIdDict = ids;
  XSLGModelAnim::baker_ModelAnimIdDict = baker;
  XSLGModelAnimGroup::modelAnimGroupNameDict = groupNames;
  XSLGModelAnimGroup::modelAnimGroupIdDict = groupIds;
  XSLGModelAnimGroup::animGroupIdChildDict = children;
  // An unknown clip name gives -1 and an unknown id gives nil. The fourth part also shows that the
  // property reads back as an empty table: next would raise an error if it were given nil.
  EXPECT_EQ(Global("got"), "-1 nil false nil false");
}

}  // namespace
