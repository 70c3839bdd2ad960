// Map behaviours and projectiles: the timed walk, arrival action and effects of a unit on a real
// baked model, the ballistic arc with its pitching child and the launches the arc cannot
// describe.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "map/XMapBehav.h"
#include "map/XMapBullet.h"
#include "map/tests/ModelTestKit.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Mode = XMapBehav::XMapBehavMode;

// Writes the game time of each of its object's activations.
class ActivationLog : public engine::MonoBehaviour {
 public:
  std::vector<float>* times = nullptr;
  bool destroyUnit = false;
  GameObject* unit = nullptr;

 protected:
  void OnEnable() override {
    if (times) times->push_back(engine::Time::time());
    if (destroyUnit && unit) engine::DestroyImmediate(unit);
  }
};

constexpr double kDt = 0.1;

float Column(const modeltest::Unit& u) { return u.body->propertyBlock().GetVector("_AnimFrameUV").x; }

TEST(MapBehav, TheUnitWalksArrivesPlaysItsClipAndEndsOnTime) {
  engine::World world;
  modeltest::Unit u = modeltest::MakeUnit();
  // The model's initialisation brought the behaviour, pointed at the model and waiting.
  XMapBehav* behav = u.root->GetComponent<XMapBehav>();
  ASSERT_NE(behav, nullptr);
  EXPECT_EQ(behav->csModelMeta.Get(), u.meta);
  EXPECT_FALSE(behav->enabled());
  world.Step(kDt);
  EXPECT_FLOAT_EQ(Column(u), 0.25f);  // the default clip, column 1

  behav->SetMapBehav(Mode::mapBehavAttack, 3, 0.5f, {10, 0, 0}, 0.01f, 21);
  behav->EnableMapBehav(true);
  const double dt = 0.125;  // exact in binary: the times below are reached exactly
  world.StepFrames(8, dt);  // 1 s: half the way
  EXPECT_NEAR(u.root->transform()->position().x, 5, 1e-4);
  EXPECT_TRUE(behav->isMoving);
  world.StepFrames(8, dt);  // 2 s: at the target, arriving at the next frame
  EXPECT_NEAR(u.root->transform()->position().x, 10, 1e-4);
  EXPECT_FALSE(behav->isAction);
  world.Step(dt);
  EXPECT_TRUE(behav->isAction);
  EXPECT_FALSE(behav->isMoving);
  EXPECT_EQ(u.root->transform()->forward(), Vector3(0, 0, 1));  // nothing to turn to: it keeps facing
  world.Step(dt);  // the model applies the new clip's row in its next frame
  EXPECT_EQ(u.meta->bakerCurAnimId, 21);
  EXPECT_FLOAT_EQ(Column(u), 0.5f);
  world.StepFrames(5, dt);  // 2.875 s
  EXPECT_TRUE(behav->active);
  world.Step(dt);  // 3 s: ended
  EXPECT_FALSE(behav->active);
  EXPECT_FALSE(behav->enabled());
  EXPECT_EQ(behav->behavMode, Mode::mapBehavIdle);
}

TEST(MapBehav, ArrivalInTheFirstFrameAndAnIdleStart) {
  engine::World world;
  GameObject* go = GameObject::Create("unit");
  go->transform()->set_position({0, 0, 0});
  auto* behav = go->AddComponent<XMapBehav>();
  // Already within the arrival distance: it turns to the target at once.
  behav->SetMapBehav(Mode::mapBehavAttack, 3, 1, {0, 0, -0.5f}, 1, 21);
  behav->EnableMapBehav(true);
  world.Step(kDt);
  EXPECT_TRUE(behav->isAction);
  EXPECT_EQ(go->transform()->forward(), Vector3(0, 0, -1));
  EXPECT_EQ(go->transform()->position(), Vector3::zero());

  // Set up in the idle mode: started, it ends in its first frame. Times of 0 become 0.1.
  behav->SetMapBehav(Mode::mapBehavIdle, 0, -1, {5, 0, 0}, 0, 1);
  EXPECT_FLOAT_EQ(behav->totalTime, 0.1f);
  EXPECT_FLOAT_EQ(behav->moveSpeed, 0.1f);
  behav->EnableMapBehav(true);
  world.Step(kDt);
  EXPECT_FALSE(behav->active);
  EXPECT_FALSE(behav->enabled());
  EXPECT_FLOAT_EQ(behav->behavPastTime, 0);
}

TEST(MapBehav, MuzzleAndProjectileFireOnceASecondFromHalfASecond) {
  engine::World world;
  GameObject* go = GameObject::Create("unit");
  auto* behav = go->AddComponent<XMapBehav>();
  std::vector<float> fired, sent;
  GameObject* fire = GameObject::Create("muzzle");
  fire->AddComponent<ActivationLog>()->times = &fired;
  GameObject* bullet = GameObject::Create("bullet");
  bullet->transform()->set_position({0, 2, 0});
  bullet->AddComponent<ActivationLog>()->times = &sent;
  bullet->SetActive(false);

  behav->SetMapBehav(Mode::mapBehavAttack, 3, 1, {0, 2, 10}, 0.01f, 0);
  behav->PlayAttackEff(fire, bullet);
  fired.clear();  // its own first enable
  behav->EnableMapBehav(true);
  const double dt = 0.125;  // exact in binary: effect time passes 0.5 exactly at the 4th frame
  world.StepFrames(5, dt);  // the first shot at 0.625 s, the projectile sent that part of the way
  EXPECT_NEAR(bullet->transform()->position().z, 6.25f, 1e-4);
  world.StepFrames(20, dt);
  const std::vector<float> expected = {0.625f, 1.625f, 2.625f};
  ASSERT_EQ(fired.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fired[i], expected[i]);
  ASSERT_EQ(sent.size(), 1u);  // activated once; it stays active and is moved at each shot
  EXPECT_FLOAT_EQ(sent[0], 0.625f);
  EXPECT_FLOAT_EQ(behav->bulletCnt, 3);
  EXPECT_NEAR(bullet->transform()->position().z, 10, 1e-4);  // later shots at the end
  EXPECT_FALSE(behav->active);                               // ended at 3 s, before a fourth shot
}

TEST(MapBehav, AnEffectThatDestroysTheUnitEndsItsFrame) {
  engine::World world;
  GameObject* go = GameObject::Create("unit");
  auto* behav = go->AddComponent<XMapBehav>();
  GameObject* fire = GameObject::Create("muzzle");
  auto* log = fire->AddComponent<ActivationLog>();
  GameObject* bullet = GameObject::Create("bullet");
  behav->SetMapBehav(Mode::mapBehavAttack, 3, 1, {0, 0, 10}, 0.01f, 0);
  behav->PlayAttackEff(fire, bullet);
  behav->EnableMapBehav(true);
  log->destroyUnit = true;
  log->unit = go;
  engine::Ref<GameObject> unit(go);
  world.StepFrames(6, kDt);
  EXPECT_FALSE(unit);
  EXPECT_EQ(bullet->transform()->position(), Vector3::zero());  // the projectile step did not run
}

// ---- projectiles

struct Shot {
  GameObject* bullet;
  GameObject* nose;
  XMapBullet* component;
};

Shot Launch(float T, float g, float rise, Vector3 from, Vector3 to, const char* root = "nose") {
  GameObject* s = GameObject::Create("from");
  s->transform()->set_position(from);
  GameObject* e = GameObject::Create("to");
  e->transform()->set_position(to);
  Shot shot{GameObject::Create("bullet"), GameObject::Create("nose"), nullptr};
  shot.nose->transform()->SetParent(shot.bullet->transform(), false);
  shot.component = shot.bullet->AddComponent<XMapBullet>();
  shot.component->SetBulletParam(T, g, rise, s, e, root);
  return shot;
}

TEST(MapBullet, ArcLandsOnTheEndAfterItsTimeWithTheNosePitchingDown) {
  engine::World world;
  Shot shot = Launch(2, -10, 0.5f, {0, 0, 0}, {0, 0, 10});
  EXPECT_EQ(shot.component->launchSpeed(), Vector3(0, 10, 5));
  const float pitch = std::atan(2.0f) * 57.29577951308232f;  // 63.43 degrees
  auto noseAt = [&](float x) {
    const engine::Quaternion want = engine::Quaternion::Euler({x, 0, 0});
    return engine::Quaternion::Dot(shot.nose->transform()->localRotation(), want);
  };
  EXPECT_GT(std::fabs(noseAt(-pitch)), 0.999999f);  // nose up 63.43 degrees
  const double dt = 0.02;
  world.StepFrames(50, dt);  // 1 s: at the top, level
  EXPECT_NEAR(shot.bullet->transform()->position().z, 5, 1e-3);
  EXPECT_GT(std::fabs(noseAt(0)), 0.99999f);
  world.StepFrames(50, dt);  // 2 s
  // Within one frame's travel of the end (the frame sum of gravity lags the exact arc).
  const float travel = Vector3(0, 10, 5).magnitude() * static_cast<float>(dt);
  EXPECT_LT(Vector3::Distance(shot.bullet->transform()->position(), {0, 0, 10}), travel);
  EXPECT_GT(std::fabs(noseAt(pitch)), 0.99999f);  // nose down as far
  EXPECT_EQ(shot.bullet->transform()->rotation(), engine::Quaternion::identity());
}

TEST(MapBullet, LaunchesTheArcCannotDescribeStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float T, g, rise;
    Vector3 to;
    Vector3 at;  // where it is after a second
    bool pitches;
  };
  const Case cases[] = {
      {"no time", 0, -10, 1, {0, 0, 10}, {0, 0, 10}, false},
      {"negative time", -1, -10, 1, {0, 0, 10}, {0, 0, 10}, false},
      {"time not a number", nan, -10, 1, {0, 0, 10}, {0, 0, 10}, false},
      {"no gravity, no rise in z", 2, 0, 1, {0, 4, 0}, {0, 2, 0}, false},
      {"no rise factor", 2, -10, 0, {0, 0, 10}, {0, 5, 5}, false},
      {"straight up", 2, -10, 1, {0, 4, 0}, {0, 7, 0}, true},
  };
  for (const Case& c : cases) {
    engine::World world;
    Shot shot = Launch(c.T, c.g, c.rise, {0, 0, 0}, c.to);
    EXPECT_EQ(shot.component->pitching(), c.pitches) << c.what;
    world.StepFrames(50, 0.02);
    const Vector3 p = shot.bullet->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
    EXPECT_LT(Vector3::Distance(p, c.at), 0.15f) << c.what;
    const engine::Quaternion q = shot.nose->transform()->localRotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << c.what;
    if (!c.pitches) {
      EXPECT_EQ(q, engine::Quaternion::identity()) << c.what;
    }
  }
  // A missing pitching child: it flies without pitching.
  engine::World world;
  Shot shot = Launch(2, -10, 0.5f, {0, 0, 0}, {0, 0, 10}, "wing");
  EXPECT_FALSE(shot.component->pitching());
  world.StepFrames(50, 0.02);
  EXPECT_NEAR(shot.bullet->transform()->position().z, 5, 1e-3);
}

}  // namespace
