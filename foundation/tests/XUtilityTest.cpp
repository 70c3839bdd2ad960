/*
 * Checks the parts of XUtility that deal with objects in the hierarchy, packed keys, text, scene
 * lookup and absent arguments. Tests that touch objects build a World first; the text tests need
 * none, and the key test makes one only for layer names. Ordinary destruction is queued, so those
 * tests look at the hierarchy, call world.Step to end the frame, and look again. An engine::Ref
 * tells whether an object is still alive without keeping it so. Messages are read through a
 * LogCapture, which is created before the calls that log.
 */
#include "foundation/XUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Passing false keeps the local values, so the new child lands on its parent's origin whatever the
// parent's position.
GameObject* Child(GameObject* parent, const std::string& name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

// Names come in sibling order, so comparing the list checks order as well as membership.
std::vector<std::string> ChildNames(const Transform* t) {
  std::vector<std::string> names;
  for (int i = 0; i < t->childCount(); ++i) names.push_back(t->GetChild(i)->gameObject()->name());
  return names;
}

TEST(XUtilityCreate, NewObjectsSitAtTheParentsOrigin) {
  engine::World world;
  GameObject* parent = GameObject::Create("parent");
  // The parent is moved and scaled so that local and world values differ: a helper that kept world
  // placement would leave the child at world zero instead of (5, 1, 0).
  parent->transform()->set_position({5, 1, 0});
  parent->transform()->set_localScale({2, 2, 2});

  GameObject* go = XUtility::NewGameObject("a", parent);
  EXPECT_EQ(go->name(), "a");
  EXPECT_EQ(go->transform()->parent(), parent->transform());
  EXPECT_EQ(go->transform()->localPosition(), Vector3::zero());
  EXPECT_EQ(go->transform()->position(), Vector3(5, 1, 0));
  EXPECT_EQ(go->transform()->localScale(), Vector3::one());

  Transform* root = XUtility::NewGameObjectTrans("b", nullptr);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(root->position(), Vector3::zero());
}

TEST(XUtilityCreate, ClonesKeepTheNameAndTheOriginalsLocalPlacementWithComponentState) {
  engine::World world;
  GameObject* original = GameObject::Create("unit");
  original->transform()->set_position({1, 2, 3});
  original->transform()->set_localRotation(Quaternion::Euler({0, 90, 0}));
  original->transform()->set_localScale({3, 3, 3});
  // The child and the non-default renderer values below show that the copy takes the whole subtree
  // and component state, not just the transform.
  Child(original, "weapon");
  auto* body = original->AddComponent<engine::MeshRenderer>();
  body->set_sortingOrder(12);
  body->set_enabled(false);

  GameObject* parent = GameObject::Create("parent");
  parent->transform()->set_position({100, 0, 0});
  GameObject* copy = XUtility::CloneGameObject(original, parent);
  EXPECT_EQ(copy->name(), "unit");  // no "(Clone)"
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  // The local position is written last, so it ends equal to the original's.
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
  // Local x of 1 under a parent at 100 gives world 101. Had world placement been kept, the copy
  // would still stand at x = 1.
  EXPECT_EQ(copy->transform()->position(), Vector3(101, 2, 3));
  EXPECT_EQ(copy->transform()->localScale(), Vector3(3, 3, 3));
  // Rotations are compared by angle, since rounding can make equal turns differ slightly in their
  // components.
  EXPECT_TRUE(Quaternion::Angle(copy->transform()->localRotation(), Quaternion::Euler({0, 90, 0})) < 0.01f);
  EXPECT_EQ(ChildNames(copy->transform()), (std::vector<std::string>{"weapon"}));
  auto* bodyCopy = copy->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(bodyCopy, nullptr);
  EXPECT_EQ(bodyCopy->sortingOrder(), 12);
  EXPECT_FALSE(bodyCopy->enabled());

  // No original: a new empty object, its own original.
  Transform* fresh = XUtility::CloneGameObjectTrans(nullptr, parent->transform());
  EXPECT_EQ(fresh->parent(), parent->transform());
  // It keeps its world placement under the parent, and copying its own placement changes nothing.
  EXPECT_EQ(fresh->position(), Vector3::zero());
  EXPECT_EQ(fresh->localPosition(), Vector3(-100, 0, 0));
}

TEST(XUtilityCreate, WindowFittingResetsTheRectangle) {
  engine::World world;
  GameObject* canvas = GameObject::Create("canvas");
  canvas->transform()->set_position({50, 50, 0});
  GameObject* wnd = GameObject::Create("wnd");
  // Position, size and anchored position all start off zero, so a value the helper failed to reset
  // would show.
  wnd->transform()->set_position({7, 7, 7});
  auto* rect = wnd->AddComponent<engine::RectTransform>();
  rect->set_sizeDelta({30, 40});
  rect->set_anchoredPosition({5, 5});

  XUtility::SetTransForWnd(rect, canvas->transform());
  EXPECT_EQ(wnd->transform()->parent(), canvas->transform());
  EXPECT_EQ(wnd->transform()->localPosition(), Vector3::zero());
  // Anchors from (0, 0) to (1, 1) with zero offsets stretch the window over its whole parent.
  EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
  EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));
  EXPECT_EQ(rect->offsetMin(), engine::Vector2::zero());
  EXPECT_EQ(rect->offsetMax(), engine::Vector2::zero());
  EXPECT_EQ(rect->anchoredPosition3D(), Vector3::zero());

  // These anchors cover 0.6 of the parent's width and 0.7 of its height; the last argument is the
  // local scale.
  XUtility::SetTransForWnd(rect, canvas->transform(), {0.2f, 0.2f}, {0.8f, 0.9f}, {2, 2, 1});
  EXPECT_EQ(rect->anchorMax(), engine::Vector2(0.8f, 0.9f));
  EXPECT_EQ(wnd->transform()->localScale(), Vector3(2, 2, 1));
  // Unlike the window version, this one pins both the minimum anchor and the pivot to the middle.
  XUtility::SetTransForCustom(rect, canvas->transform());
  EXPECT_EQ(rect->anchorMin(), engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(rect->pivot(), engine::Vector2(0.5f, 0.5f));
}

TEST(XUtilityHierarchy, PathsRootsLayersAndMoves) {
  engine::World world;
  GameObject* top = GameObject::Create("top");
  GameObject* ui = Child(top, "UI");
  GameObject* wnd = Child(ui, "wnd");
  GameObject* btn = Child(wnd, "btn");
  wnd->SetActive(false);  // inactive objects count too

  // Without a stop object the path runs up to and includes the topmost object. With one, the stop
  // object's own name is left out, as the next check shows.
  EXPECT_EQ(XUtility::GetChildPathByObject(btn, nullptr), "top/UI/wnd/btn");
  EXPECT_EQ(XUtility::GetChildPathByObject(btn, ui), "wnd/btn");
  // By name, not identity: another object named "UI" stops the walk as well.
  GameObject* other = GameObject::Create("UI");
  EXPECT_EQ(XUtility::GetChildPathByObject(btn, other), "wnd/btn");
  // No object named "UI" lies on the way up from top, so the walk ends at the top and the path is
  // complete.
  EXPECT_EQ(XUtility::GetChildPathByObject(top, ui), "top");

  // The answer is the object directly below the named ancestor: going up from btn, wnd is the last
  // one before UI.
  EXPECT_EQ(XUtility::GetChildObjByParentRootName(btn, "UI"), wnd);
  EXPECT_EQ(XUtility::GetChildObjByParentRootName(btn, "nowhere"), ui);  // just below the top
  EXPECT_EQ(XUtility::GetChildObjByParentRootName(ui, "nowhere"), ui);
  // An object with no parent has no level below the top to return, so the answer is null.
  EXPECT_EQ(XUtility::GetChildObjByParentRootName(top, "UI"), nullptr);

  XUtility::UpdateChildLayer(ui, 5);
  EXPECT_EQ(ui->layer(), 5);
  // btn lies two levels down and beneath an inactive object, so the layer change must reach the
  // whole subtree and not just direct or active children.
  EXPECT_EQ(btn->layer(), 5);
  EXPECT_EQ(top->layer(), 0);

  GameObject* dest = GameObject::Create("dest");
  dest->transform()->set_position({0, 10, 0});
  GameObject* second = Child(ui, "second");
  const Vector3 before = second->transform()->position();
  // Moving a child shortens the source's list during the walk. A plain rising index would take
  // wnd, then find one child left at index 0 and stop, leaving second behind.
  XUtility::SetParentAllChildTrans(ui->transform(), dest->transform());
  EXPECT_EQ(ui->transform()->childCount(), 0);
  EXPECT_EQ(ChildNames(dest->transform()), (std::vector<std::string>{"wnd", "second"}));
  EXPECT_EQ(second->transform()->position(), before);            // world placement kept
  XUtility::SetParentAllChildTrans(nullptr, dest->transform());  // absent end: nothing
}

TEST(XUtilityDestroy, DeferredImmediateAndTrash) {
  engine::World world;
  GameObject* root = GameObject::Create("root");
  for (const char* n : {"a", "b", "c"}) Child(root, n);

  // The flag says whether the parent goes too: here root survives, while true further down
  // destroys it along with its children.
  XUtility::DestroyAllChild(root, false);
  EXPECT_EQ(root->transform()->childCount(), 3);  // until the frame ends
  world.Step(0.016);
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_FALSE(root->IsDestroyed());

  for (const char* n : {"a", "b", "c"}) Child(root, n);
  engine::Ref<GameObject> rootRef(root);
  XUtility::DestroyAllChildTrans(root->transform(), true);
  world.Step(0.016);
  // The Ref turns false once its object is destroyed, so it can be tested where the raw root
  // pointer could no longer be used.
  EXPECT_FALSE(rootRef);

  GameObject* now = GameObject::Create("now");
  // Immediate destruction shortens the child list at once, with no Step in between. Four children,
  // each with a child of its own, would expose a loop that skips entries as the indices shift.
  for (const char* n : {"a", "b", "c", "d"}) Child(Child(now, n), "grandchild");
  XUtility::DestroyAllChildImmediate(now);
  EXPECT_EQ(now->transform()->childCount(), 0);

  GameObject* trash = GameObject::Create("trash");
  GameObject* parked = Child(trash, "parked");
  GameObject* list = GameObject::Create("list");
  GameObject* item = Child(list, "item");
  // Children are first moved under the trash object, so the list can be refilled in the same
  // frame; they and anything already parked there are destroyed when the frame ends.
  XUtility::DestroyAllChildOnTrash(trash->transform(), list->transform(), false);
  EXPECT_EQ(list->transform()->childCount(), 0);  // empty at once
  EXPECT_EQ(item->transform()->parent(), trash->transform());
  world.Step(0.016);
  EXPECT_EQ(trash->transform()->childCount(), 0);  // earlier parked objects go too
  (void)parked;

  engine::Ref<GameObject> listRef(list);
  // With true the list object itself is moved to the trash along with its contents.
  XUtility::DestroyAllChildOnTrash(trash->transform(), list->transform(), true);
  EXPECT_EQ(list->transform()->parent(), trash->transform());
  world.Step(0.016);
  EXPECT_FALSE(listRef);
  XUtility::DestroyAllChildOnTrash(nullptr, trash->transform(), true);

  GameObject* single = GameObject::Create("single");
  engine::Ref<GameObject> singleRef(single);
  // Given a transform, the call destroys the object that owns it, and only at the end of the
  // frame.
  XUtility::Destroy(single->transform());
  EXPECT_TRUE(singleRef);
  world.Step(0.016);
  EXPECT_FALSE(singleRef);
  XUtility::Destroy(static_cast<engine::Object*>(nullptr));
}

TEST(XUtilityKeys, PackAndUnpack) {
  // The first number takes the upper 16 bits and the second the lower: 1 * 65536 + 2 = 65538.
  // Using it in a static_assert requires MakeKey32 to be constexpr.
  static_assert(XUtility::MakeKey32(1, 2) == 1u * 65536u + 2u);
  // 0xFFFF sets the top bit of the key. Unpacking has to give 65535; a signed shift would give -1.
  EXPECT_EQ(XUtility::GetKey32First(XUtility::MakeKey32(0xFFFF, 7)), 0xFFFF);
  EXPECT_EQ(XUtility::GetKey32Next(XUtility::MakeKey32(0xFFFF, 7)), 7);
  int32_t a = 0, b = 0;
  XUtility::GetKey32(XUtility::MakeKey32(300, 65535), a, b);
  EXPECT_EQ(a, 300);
  EXPECT_EQ(b, 65535);
  const uint64_t k = XUtility::MakeKey64(7, 9);
  EXPECT_EQ(XUtility::GetKey64First(k), 7u);
  EXPECT_EQ(XUtility::GetKey64Next(k), 9u);
  uint32_t hi = 0, lo = 0;
  // The lower half has its own top bit set. If it were sign-extended while packing, it would
  // overwrite the upper half.
  XUtility::GetKey64(XUtility::MakeKey64(0xFFFFFFFFu, 0x80000000u), hi, lo);
  EXPECT_EQ(hi, 0xFFFFFFFFu);
  EXPECT_EQ(lo, 0x80000000u);

  // -1 has all 32 bits set; clearing bit 5, worth 32, leaves -33.
  EXPECT_EQ(XUtility::SetLayerMaskOff(-1, 5), -33);
  EXPECT_EQ(XUtility::SetLayerMaskOff(-1, 37), -33);  // modulo 32
  EXPECT_EQ(XUtility::SetLayerMaskOff(-1, -1), 0x7FFFFFFF);
  // Layer names are looked up through the engine, so the World is made before the overload that
  // takes a name. "UI" is layer 5, giving the same -33.
  engine::World world;
  EXPECT_EQ(XUtility::SetLayerMaskOff(-1, "UI"), -33);
  EXPECT_EQ(XUtility::SetLayerMaskOff(-1, "no such layer"), 0x7FFFFFFF);  // layer -1: bit 31
}

// Names are lower-cased, and slashes, backslashes and spaces become underscores. The extension
// goes on before outer underscores are trimmed: "/map/" becomes "_map_", then "_map_.jet", then
// "map_.jet", keeping the inner one. The test for an existing ".jet" looks at the original case,
// so "ABC.JET" gets a second one. Paths through a texx2D folder gain ".spriteatlas" whether or not
// the extension is asked for, but not twice.
TEST(XUtilityText, BundleNamesFromPaths) {
  struct Case {
    std::string path;
    bool withExt;
    std::string expected;
  } cases[] = {
      {"UI/texx2D/Icons", true, "ui_texx2d_icons.spriteatlas.jet"},
      {"Hero/Body A", false, "hero_body_a"},
      {"/map/", true, "map_.jet"},
      {"done.jet", true, "done.jet"},
      {"TS/texx2D/a.spriteatlas", true, "ts_texx2d_a.spriteatlas.jet"},
      {"UI/Texx2D/a", false, "ui_texx2d_a.spriteatlas"},
      {"ABC.JET", true, "abc.jet.jet"},
      {"a\\B\\c", false, "a_b_c"},
      {"", true, ""},
      {"___", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XUtility::FormatBundleNameByPath(c.path, c.withExt), c.expected) << c.path;
  }
  // An absent path stays absent, which differs from an empty path, whose result is an empty
  // string.
  EXPECT_EQ(XUtility::FormatBundleNameByPath(std::optional<std::string>{}, true), std::nullopt);
}

TEST(XUtilityText, NumbersHexSizesAndFileNames) {
  // Sign, digits and point are all optional, so the empty string, a lone sign and a lone point
  // pass as well. Callers can't take true to mean that there is a value to parse.
  for (const char* yes : {"", "+", ".", "-12", "3.25", "+.5", "7."})
    EXPECT_TRUE(XUtility::IsNumer(yes)) << yes;
  for (const char* no : {"1.2.3", "--1", "1e5", " 1", "12a", "1-"}) EXPECT_FALSE(XUtility::IsNumer(no)) << no;
  EXPECT_TRUE(XUtility::IsNumer(std::string(200000, '9')));  // long input: one pass, no recursion

  // Surrounding whitespace is ignored and the rest must be bare hex digits. Failure is reported as
  // 0; "100000000" fails because it is 2^32, one more than 32 bits hold.
  EXPECT_EQ(XUtility::FormatUnicode(" 4e2D\t"), 0x4E2Du);
  EXPECT_EQ(XUtility::FormatUnicode("FFFFFFFF"), 0xFFFFFFFFu);
  for (const char* bad : {"", "0x41", "-1", "12 34", "100000000", "zz"})
    EXPECT_EQ(XUtility::FormatUnicode(bad), 0u) << bad;

  EXPECT_EQ(XUtility::FormatBytesToString(0), " 0k");
  EXPECT_EQ(XUtility::FormatBytesToString(-5), " 0k");
  // The size is split into g, m, k and bytes, and parts that are zero are left out: 1536 is 1 *
  // 1024 + 512. Each part ends in a space, which callers must expect.
  EXPECT_EQ(XUtility::FormatBytesToString(1536), "1 k 512 bytes ");
  EXPECT_EQ(XUtility::FormatBytesToString(1048576), "1 m ");
  EXPECT_EQ(XUtility::FormatBytesToString(int64_t{1} << 30), "1 g ");
  EXPECT_EQ(XUtility::FormatBytesToString(1023), "1023 bytes ");
  // The shift needs a 64-bit operand, because 3 << 30 doesn't fit in a 32-bit int. There is no k
  // part, so the text goes from m to bytes.
  EXPECT_EQ(XUtility::FormatBytesToString((int64_t{3} << 30) + (int64_t{2} << 20) + 1), "3 g 2 m 1 bytes ");

  // Outer whitespace is trimmed; inside, spaces, tabs and both kinds of slash each become one
  // underscore.
  EXPECT_EQ(XUtility::FileNameFilterSymbol("  My Pic\\a/b\tC.PNG \n"), "my_pic_a_b_c.png");
  // The two markers go into the pattern as they are, without escaping, so "(x)" acts as a group
  // and not as literal brackets.
  EXPECT_EQ(XUtility::RegexMatchBetween("<b>", "(x)"), "(?<=<b>)([.\\S\\s]*)(?=(x))");
}

TEST(XUtilityScene, SceneRootsReferencesAndSystem) {
  engine::WorldOptions options;
  options.sceneName = "_xedit_Battle";
  engine::World world(options);
  EXPECT_EQ(XUtility::FindXSceneRootTrans(XUtility::GetMainScene()), nullptr);
  GameObject* first = GameObject::Create("Light");
  // BattleRoot sits between two other roots, so neither a "take the first" nor a "take the last"
  // rule could find it by accident.
  GameObject* battle = GameObject::Create("BattleRoot");
  GameObject* last = GameObject::Create("Camera");
  EXPECT_EQ(XUtility::FindXSceneRootTrans(XUtility::GetMainScene()), battle->transform());
  EXPECT_EQ(XUtility::FindXSceneResRootTrans(XUtility::GetMainScene()), nullptr);
  GameObject* res = Child(battle, "SceneRes");
  EXPECT_EQ(XUtility::FindXSceneResRootTrans(XUtility::GetMainScene()), res->transform());
  // Removed at once, without a Step, so the next lookup finds no matching root and falls back to
  // the last one in the scene.
  engine::DestroyImmediate(battle);
  EXPECT_EQ(XUtility::FindXSceneRootTrans(XUtility::GetMainScene()), last->transform());
  (void)first;

  engine::LogCapture log;
  engine::Ref<engine::Object> kept(static_cast<engine::Object*>(last));
  EXPECT_TRUE(XUtility::IsValidObject(kept));
  EXPECT_TRUE(XUtility::IsValidReference(kept));
  // The two checks differ on a Ref that was never set: it isn't a valid object, yet it isn't a
  // broken reference either. Only a Ref whose object has been destroyed fails both and logs the
  // warning.
  EXPECT_TRUE(XUtility::IsValidReference({}));  // never assigned
  EXPECT_FALSE(XUtility::IsValidObject({}));
  engine::DestroyImmediate(last);
  EXPECT_FALSE(XUtility::IsValidObject(kept));
  EXPECT_FALSE(XUtility::IsValidReference(kept));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "The provided reference is missing!"));

  // Code modules come only from the built-in table.
  EXPECT_EQ(XUtility::LoadAssembly("/tmp/evil.so"), nullptr);
  EXPECT_FALSE(XUtility::IsAssemblyExist("Analytics"));
  XUtility::RegisterBuiltInAssembly("Analytics");
  ASSERT_NE(XUtility::LoadAssembly("Analytics"), nullptr);
  EXPECT_EQ(XUtility::LoadAssembly("Analytics")->name, "Analytics");
  // Module names are matched with case.
  EXPECT_FALSE(XUtility::IsAssemblyExist("analytics"));

  // The options set only the scene name, so this is the platform a World reports by default.
  EXPECT_TRUE(XUtility::IsApplicationPlatform(engine::RuntimePlatform::Android));
  XUtility::SysSetCopyBuffer("copied");
  EXPECT_EQ(XUtility::SysGetCopyBuffer(), "copied");

  XStringList got = XUtility::Editor_GetSelectFiles();
  got.push_back("x");  // a copy: the shared empty list stays empty
  EXPECT_TRUE(XUtility::StringListEmpty.empty());
  EXPECT_TRUE(XUtility::Editor_GetScenePathAll().empty());

  // The clock moves only when told to, so the elapsed time is exactly 0.5 with no real waiting.
  // That value has an exact binary form and prints without rounding noise.
  world.manualClock()->Advance(1.5);
  const float t0 = XUtility::LogTimeBegin();
  world.manualClock()->Advance(0.5);
  XUtility::LogTimeEnd(t0, "load", "map");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "load | map | 0.5"));
}

}  // namespace

namespace {

TEST(XUtilityAbsent, ScriptsPassingAbsentObjectsGetNothingDone) {
  engine::World world;
  GameObject* gone = GameObject::Create("gone");
  // The shared pointer keeps the memory alive, so the loop can pass a pointer to a destroyed
  // object. Without it the pointer could dangle and the test would have undefined behaviour.
  const auto keepMemory = gone->shared_from_this();  // destroyed, not yet freed
  engine::DestroyImmediate(gone);
  // Null and destroyed objects must be treated alike. The cast gives both list entries one type,
  // which the loop needs to deduce its element type.
  for (GameObject* go : {static_cast<GameObject*>(nullptr), gone}) {
    XUtility::UpdateChildLayer(go, 3);
    EXPECT_EQ(XUtility::GetChildPathByObject(go, nullptr), "");
    EXPECT_EQ(XUtility::GetChildObjByParentRootName(go, "x"), nullptr);
    XUtility::DestroyAllChild(go, true);
    XUtility::DestroyAllChildImmediate(go);
    XUtility::DestroyImmediate(go);
  }
  XUtility::DestroyAllChildTrans(nullptr, true);
  EXPECT_FALSE(XUtility::IsTransVisible(nullptr, true));
  XUtility::SetTransBehavVisible(nullptr, false, 127);
  XUtility::TransWorldTranslate(nullptr, 1, 2, 3);
  XUtility::TestTranslate(nullptr);
  XUtility::DisableRenderWithShadow(nullptr);
  XUtility::SetTransForWnd(nullptr, nullptr);
  std::vector<Vector3> corners(4, Vector3::one());
  XUtility::GetCamViewportCorners(nullptr, 1, corners);
  // The ones are still there, so a null camera leaves the caller's vector untouched.
  EXPECT_EQ(corners[0], Vector3::one());
  XUtility::raycastHitList[0].distance = 5;
  EXPECT_EQ(XUtility::RaycastAllNonAlloc(nullptr, Vector3::zero(), 10), 0);
  // Even without a camera the shared hit list is cleared, so a caller can't mistake an older hit
  // for a new one.
  EXPECT_EQ(XUtility::raycastHitList[0].distance, 0);
  // Ends the frame so that any destruction queued by the calls above is carried out within the
  // test.
  world.Step(0.016);
}

}  // namespace
