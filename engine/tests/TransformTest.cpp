/*
 * Checks how objects in a transform tree are found, placed, moved between parents, ordered,
 * switched on and off, and copied. The tests build small trees, change one part and compare the
 * local and world values that follow from it. They use a shared fixture that supplies the world,
 * and a helper that hangs a new object under a parent with its local values kept. Moving an object
 * to another parent affects more than its placement, so components' enable notices are counted as
 * well.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// GoogleTest builds a new fixture for each test, so every test has its own World. Objects come
// from the static GameObject::Create, which is not handed that world.
class Transforms : public ::testing::Test {
 protected:
  engine::World world;
  static GameObject* Child(const char* name, GameObject* parent) {
    GameObject* go = GameObject::Create(name);
    // False keeps the local values as they are, so the child is placed relative to its parent
    // instead of holding its world position.
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

TEST_F(Transforms, FindBySlashPath) {
  GameObject* root = GameObject::Create("Zelmora");
  GameObject* ui = Child("XUIRoot", root);
  GameObject* camera = Child("UICamera", ui);
  Child("XMotor", root);
  camera->SetActive(false);  // Transform::Find sees inactive children

  EXPECT_EQ(root->transform()->Find("XUIRoot/UICamera"), camera->transform());
  EXPECT_EQ(root->transform()->Find("XMotor")->gameObject()->name(), "XMotor");
  EXPECT_EQ(root->transform()->Find(""), root->transform());
  // Each part of a path must name a direct child. UICamera alone is a grandchild, and the empty
  // part made by a doubled, leading or trailing slash matches nothing, although a wholly empty
  // path returns the transform itself.
  for (const char* missing : {"UICamera", "XUIRoot/Nope", "XUIRoot//UICamera", "XUIRoot/", "/XUIRoot"})
    EXPECT_EQ(root->transform()->Find(missing), nullptr) << missing;

  // The global find sees only active objects; a leading "/" anchors at a root.
  EXPECT_EQ(GameObject::Find("Zelmora"), root);
  EXPECT_EQ(GameObject::Find("/Zelmora/XUIRoot"), ui);
  EXPECT_EQ(GameObject::Find("Zelmora/XUIRoot"), ui);
  // XUIRoot exists but is not a root, so the anchored path fails.
  EXPECT_EQ(GameObject::Find("/XUIRoot"), nullptr);
  EXPECT_EQ(GameObject::Find("XUIRoot/UICamera"), nullptr);
}

TEST_F(Transforms, WorldPlacementFollowsParents) {
  GameObject* parent = GameObject::Create("p");
  parent->transform()->set_position({10, 0, 0});
  parent->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  parent->transform()->set_localScale({2, 2, 2});
  GameObject* child = Child("c", parent);
  child->transform()->set_localPosition({0, 0, 1});

  // Turning 90 degrees about y takes forward (z) to right (x); the scale doubles the offset.
  EXPECT_EQ(child->transform()->position(), Vector3(12, 0, 0));
  // The point is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by the parent's 10, which
  // gives x = 12. The inverse undoes these steps in reverse order.
  EXPECT_EQ(parent->transform()->TransformPoint({0, 0, 1}), Vector3(12, 0, 0));
  EXPECT_EQ(parent->transform()->InverseTransformPoint({12, 0, 0}), Vector3(0, 0, 1));
  EXPECT_EQ(child->transform()->lossyScale(), Vector3(2, 2, 2));
  EXPECT_EQ(child->transform()->forward(), Vector3(1, 0, 0));

  // The new world offset from the parent is (0, 5, 0). A turn about y leaves it alone, and
  // dividing by the scale of 2 gives 2.5.
  child->transform()->set_position({10, 5, 0});
  EXPECT_EQ(child->transform()->localPosition(), Vector3(0, 2.5f, 0));
}

TEST_F(Transforms, SettingForwardTurnsTheZAxisAndKeepsUpWhereItCan) {
  Transform* t = GameObject::Create("facing")->transform();
  // The direction need not have unit length: (1, 0, 1) has length 1.414, so each part becomes
  // 0.7071.
  t->set_forward({1, 0, 1});
  EXPECT_EQ(t->forward(), Vector3(0.7071068f, 0, 0.7071068f));
  EXPECT_EQ(t->up(), Vector3::up());
  t->set_forward({0, 0, 0});  // no direction: unchanged
  EXPECT_EQ(t->forward(), Vector3(0.7071068f, 0, 0.7071068f));
  t->set_forward({0, -3, 0});  // straight down: up cannot stay
  EXPECT_EQ(t->forward(), Vector3::down());
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalPlacement) {
  GameObject* parent = GameObject::Create("p");
  parent->transform()->set_position({5, 0, 0});
  parent->transform()->set_localScale({2, 2, 2});
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  a->transform()->set_position({1, 1, 1});
  b->transform()->set_position({1, 1, 1});

  // With true the world placement stays and the local values are solved for it: (1 - 5) / 2 = -2,
  // 1 / 2 = 0.5, and a local scale of 1 / 2.
  a->transform()->SetParent(parent->transform(), true);
  EXPECT_EQ(a->transform()->position(), Vector3(1, 1, 1));
  EXPECT_EQ(a->transform()->localPosition(), Vector3(-2, 0.5f, 0.5f));
  EXPECT_EQ(a->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));

  // With false the local values stay and the world position moves: 5 + 2 * 1 = 7 and 2 * 1 = 2.
  b->transform()->SetParent(parent->transform(), false);
  EXPECT_EQ(b->transform()->localPosition(), Vector3(1, 1, 1));
  EXPECT_EQ(b->transform()->position(), Vector3(7, 2, 2));

  a->transform()->SetParent(nullptr, true);
  EXPECT_EQ(a->transform()->position(), Vector3(1, 1, 1));
  EXPECT_EQ(a->transform()->parent(), nullptr);
  // Only b is left below the parent once a is detached.
  EXPECT_EQ(parent->transform()->childCount(), 1);
}

TEST_F(Transforms, ParentingIntoOwnSubtreeIsRefused) {
  engine::LogCapture log;
  GameObject* a = GameObject::Create("a");
  GameObject* b = Child("b", a);
  // First a descendant and then the object itself is offered as parent. Either would close a loop
  // in the tree, so each call logs one error and leaves the links unchanged.
  a->transform()->SetParent(b->transform());
  a->transform()->SetParent(a->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 2u);
}

TEST_F(Transforms, SiblingOrder) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = Child("a", p);
  GameObject* b = Child("b", p);
  GameObject* c = Child("c", p);
  // The order goes from a, b, c to c, a, b and then, with a sent to the end, to c, b, a.
  c->transform()->SetAsFirstSibling();
  a->transform()->SetSiblingIndex(99);  // clamped to the end
  EXPECT_EQ(p->transform()->GetChild(0), c->transform());
  EXPECT_EQ(p->transform()->GetChild(1), b->transform());
  EXPECT_EQ(p->transform()->GetChild(2), a->transform());
  EXPECT_EQ(p->transform()->GetChild(3), nullptr);
  EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
}

// Counts the notices, so that a repeated one is caught as well as a missing one.
class Counter : public engine::MonoBehaviour {
 public:
  int enables = 0, disables = 0;

 protected:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

TEST_F(Transforms, ActiveInHierarchyFollowsParentsAndReparenting) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = Child("c", p);
  auto* counter = c->AddComponent<Counter>();
  // Only the parent is switched off: the child keeps its own flag, but its component is disabled.
  p->SetActive(false);
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_FALSE(counter->isActiveAndEnabled());
  c->transform()->SetParent(nullptr);  // out from under the inactive parent
  EXPECT_TRUE(c->activeInHierarchy());
  // One enable came when the component was added to an active object, the second when the child
  // left the inactive parent.
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(counter->disables, 1);
  EXPECT_EQ(p->GetComponentInChildren<Counter>(true), nullptr);
  // The search starts at the object itself; c has no parent by now.
  EXPECT_EQ(c->GetComponentInParent<Counter>(), counter);
}

TEST_F(Transforms, InstantiateCopiesTheSubtree) {
  GameObject* original = GameObject::Create("o");
  original->transform()->set_position({1, 2, 3});
  original->set_layer(5);
  Child("kid", original)->SetActive(false);
  GameObject* copy = engine::Instantiate(original);
  EXPECT_EQ(copy->name(), "o(Clone)");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  ASSERT_EQ(copy->transform()->childCount(), 1);
  EXPECT_FALSE(copy->transform()->GetChild(0)->gameObject()->activeSelf());
  // The child is copied too, with its own inactive flag, rather than shared with the original.
  EXPECT_NE(copy->transform()->GetChild(0), original->transform()->GetChild(0));
}

}  // namespace
