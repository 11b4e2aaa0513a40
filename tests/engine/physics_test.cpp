/*
 * Checks physics on small scenes whose answers can be worked out by hand: layer masks, ray and
 * overlap queries, contact hooks, forces, the character controller and the repeatability of a
 * whole run. PhysicsTest builds the scenes from boxes without a Rigidbody, which count as level
 * geometry, and balls with one. ContactLog components append each hook to a vector owned by the
 * test, so the order of hooks across objects can be compared as a list of strings. Driver records
 * poses the same way, frame by frame, for a bitwise comparison of two runs. New trigger contacts
 * are delivered by a step, so tests set positions, step, and then read the log.
 */
#include "engine/physics/physics.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/layers.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/physics/rigidbody.h"
#include "tests/harness/harness.h"

using namespace engine;

namespace {

// Records contact hooks as "<label> <hook> <other object>".
class ContactLog : public Component {
  public:
    // The vector is held by reference so that several logs can share it and their lines interleave
    // in delivery order. It has to outlive the component, since an exit hook can still write to it
    // when an object is switched off or destroyed.
    ContactLog(std::vector<std::string>& out, std::string label) : out_(out), label_(std::move(label)) {}
    std::function<void(Collider&)> onEnter;

  protected:
    void OnTriggerEnter(Collider& other) override {
        out_.push_back(label_ + " enter " + other.name());
        // Called after the line is recorded, so whatever the callback destroys or switches off,
        // the enter that led to it is already in the log.
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { out_.push_back(label_ + " exit " + other.name()); }
    void OnCollisionEnter(const Collision& c) override {
        out_.push_back(label_ + " hit " + c.gameObject->name());
        // A copy is kept so that the test can read the contact data after the step has ended.
        last = c;
    }

  public:
    Collision last;

  private:
    std::vector<std::string>& out_;
    std::string label_;
};

class PhysicsTest : public testing_harness::EngineFixture {
  protected:
    // Adds no Rigidbody, so the box is level geometry. The size is the full extent: a depth of 1
    // at z = 8 covers z 7.5 to 8.5, which is where the expected ray distances come from.
    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size,
                    int layer = Layers::Default, bool trigger = false) {
        GameObject* go = Make(name);
        go->layer(layer);
        go->transform().position(pos);
        go->AddComponent<BoxCollider>(size)->isTrigger(trigger);
        return go;
    }
    // A kinematic ball stays where the test puts it, while a dynamic one is moved by gravity,
    // forces and contacts.
    GameObject* Ball(const std::string& name, const Vector3& pos, float radius = 0.5f,
                     bool kinematic = false) {
        GameObject* go = Make(name);
        go->transform().position(pos);
        go->AddComponent<SphereCollider>(radius);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic(kinematic);
        return go;
    }
    Rigidbody* Body(GameObject* go) { return go->GetComponent<Rigidbody>(); }
};

// ---------------------------------------------------------------- layers and rays

TEST(LayerMaskTest, NamedLayersAndMasks) {
    const std::pair<const char*, int> table[] = {
        {"Default", 0}, {"TransparentFX", 1},    {"Ignore Raycast", 2}, {"Water", 4},
        {"UI", 5},      {"Interactive Objs", 8}, {"Player", 9},         {"Enemy", 10}};
    for (auto [name, layer] : table) {
        EXPECT_EQ(LayerMask::NameToLayer(name), layer) << name;
        EXPECT_EQ(LayerMask::LayerToName(layer), name);
    }
    // Names are matched with their case, and an unknown name gives -1, while an unnamed layer
    // gives an empty string.
    EXPECT_EQ(LayerMask::NameToLayer("player"), -1);
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    // The unknown "nope" adds no bit and does not spoil the rest: 512 + 1024 = 1536.
    EXPECT_EQ(LayerMask::GetMask("Player", "Enemy", "nope"), (1 << 9) | (1 << 10));
    // The sky-diver's ground mask: every layer but 8, 9 and 10.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(LayerMask::Contains(-1793, layer), layer < 8 || layer > 10) << layer;
    // A mask has 32 bits, so layer 32 is outside it even when all of them are set.
    EXPECT_FALSE(LayerMask::Contains(-1, 32));
}

TEST_F(PhysicsTest, RayHitsNearestColliderOnTheMask) {
    // Along +Z from the origin: a trigger, an "Ignore Raycast" box, a wall, an enemy, a far wall.
    Box("zone", {0, 0, 3}, {2, 2, 1}, Layers::Default, true);
    Box("ignored", {0, 0, 5}, {2, 2, 1}, Layers::IgnoreRaycast);
    Box("wall", {0, 0, 8}, {2, 2, 1});
    Box("enemy", {0, 0, 12}, {2, 2, 1}, Layers::Enemy);
    Box("far", {0, 0, 40}, {2, 2, 1});
    Box("beside", {5, 0, 6}, {2, 2, 1});  // never on the ray

    // Each row changes one thing about the same ray, and the distance runs from the origin to the
    // near face of the expected box. The wall's face is at 8 - 0.5 = 7.5, so a ray of 7.4 ends
    // just before it.
    struct Case {
        const char* what;
        Vector3 origin;
        int mask;
        QueryTriggerInteraction q;
        float maxDistance;
        const char* expect;  // "" for no hit
        float distance;
    };
    const int enemy = LayerMask::GetMask("Enemy");
    const Case cases[] = {
        {"default policy hits triggers",
         {0, 0, 0},
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal,
         Physics::Infinity,
         "zone",
         2.5f},
        {"ignoring triggers skips to the wall",
         {0, 0, 0},
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         Physics::Infinity,
         "wall",
         7.5f},
        {"all layers include Ignore Raycast",
         {0, 0, 0},
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         Physics::Infinity,
         "ignored",
         4.5f},
        {"enemy mask skips the nearer boxes",
         {0, 0, 0},
         enemy,
         QueryTriggerInteraction::Collide,
         Physics::Infinity,
         "enemy",
         11.5f},
        {"short ray misses",
         {0, 0, 0},
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         7.4f,
         "",
         0},
        {"empty mask misses", {0, 0, 0}, 0, QueryTriggerInteraction::Collide, Physics::Infinity, "", 0},
        {"origin inside the wall: it is not hit",
         {0, 0, 8},
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         Physics::Infinity,
         "enemy",
         3.5f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The direction has length 2 on purpose. Distances are still expected in world units, so
        // the zone is 2.5 away and not 1.25.
        const bool got = Physics::Raycast(c.origin, {0, 0, 2}, hit, c.maxDistance, c.mask, c.q);
        ASSERT_EQ(got, std::string(c.expect) != "") << c.what;
        // The hit is read only after a reported hit, since a miss has no collider to name.
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.expect) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hit.normal.z, -1, 1e-5f) << c.what;
    }

    // The global switch changes the default policy only.
    Physics::queriesHitTriggers(false);
    RaycastHit hit;
    // Passes no trigger argument, so the global switch decides: the zone at 2.5 is now skipped.
    // The ignored box is off the default mask, which leaves the wall.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "wall");
    // An explicit Collide wins over the switch and finds the zone again.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "zone");

    auto all =
        Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20, Physics::AllLayers, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.collider->name());
    // Hits are expected nearest first, at 2.5, 4.5, 7.5 and 11.5. The far box begins at 39.5,
    // beyond the limit of 20, and the one beside the ray is not touched.
    EXPECT_EQ(names, (std::vector<std::string>{"zone", "ignored", "wall", "enemy"}));
    // The end point bounds the search: z = 8 lies past the wall's face at 7.5, while z = 7 in the
    // next check stops short of it.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 8}, Physics::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 7}, Physics::DefaultRaycastLayers,
                                   QueryTriggerInteraction::Ignore));
}

TEST_F(PhysicsTest, ShapesOnBodiesAndMovedGeometryAreHitWhereTheyAre) {
    // A child collider enabled before the body above it: it moves with the body, and the hit reports
    // the body's transform.
    GameObject* car = Make("car");
    GameObject* door = Make("door", car);
    door->transform().localPosition({1, 0, 0});
    // Direction 2 lays the capsule along Z. With a full height of 2 its near tip is at z = -1,
    // which is 9 from a ray starting at z = -10.
    door->AddComponent<CapsuleCollider>(0.5f, 2.0f)->direction(2);
    // Added after the child's collider, so the body has to take over a collider that already
    // exists. Kinematic keeps gravity from moving the car.
    auto* rb = car->AddComponent<Rigidbody>();
    rb->isKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "door");
    EXPECT_EQ(hit.transform(), &car->transform());
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);  // capsule along Z, half height 1

    car->transform().position({0, 0, 20});  // bodies are re-read before every query
    // The door's tip is now at z = 19, which is 29 from the origin, so a ray of 25 misses and the
    // unlimited one below hits.
    EXPECT_FALSE(Physics::Raycast({1, 0, -10}, {0, 0, 1}, 25));
    ASSERT_TRUE(Physics::Raycast({1, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 29.0f, 1e-4f);

    // Level geometry is re-read at the next step (or on request).
    GameObject* rock = Box("rock", {0, 0, 5}, {1, 1, 1});
    rock->transform().position({0, 0, 3});
    // Without this the query could still find the rock at z = 5, because it has no body. After it
    // the near face is at 2.5, giving 12.5 from z = -10.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 12.5f, 1e-4f);

    // A sphere and a mesh floor, from above.
    GameObject* floor = Make("floor");
    // Two triangles form a 10 by 10 square at y = -3, so a ray from y = 10 travels 13. The point x
    // = 2, z = 2 keeps it clear of the rock and the car.
    floor->AddComponent<MeshCollider>(
        std::vector<Vector3>{{-5, -3, -5}, {5, -3, -5}, {5, -3, 5}, {-5, -3, 5}},
        std::vector<int>{0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(Physics::Raycast({2, 10, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "floor");
    EXPECT_NEAR(hit.distance, 13.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
}

// ---------------------------------------------------------------- triggers and collisions

TEST_F(PhysicsTest, TriggerEnterAndExitOncePerCrossing) {
    std::vector<std::string> log;
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, Layers::Default, true);
    zone->AddComponent<ContactLog>(log, "zoneA");
    zone->AddComponent<ContactLog>(log, "zoneB");  // every component of the object hears it
    GameObject* ball = Ball("ball", {-5, 0, 0}, 0.5f, true);
    ball->AddComponent<ContactLog>(log, "ball");

    // Moves the ball in 40 equal parts with a step after each. From -5 to 5 that is 0.25 a step,
    // far less than the zone's width of 2, so the ball cannot jump over it. Positions are computed
    // from the start and not added up, so the last one is x itself.
    auto crossTo = [&](float x) {
        const float from = ball->transform().position().x;
        for (int i = 1; i <= 40; ++i) {
            ball->transform().position({from + (x - from) * i / 40.0f, 0, 0});
            Step(1, 0.02);
        }
    };
    crossTo(5);
    // The order matters as well as the count: both logs on the zone hear the ball before the ball
    // hears the zone, on entering and on leaving.
    EXPECT_EQ(log, (std::vector<std::string>{"zoneA enter ball", "zoneB enter ball", "ball enter zone",
                                             "zoneA exit ball", "zoneB exit ball", "ball exit zone"}));
    log.clear();
    crossTo(-5);
    EXPECT_EQ(log.size(), 6u);

    // Leaving by being switched off or destroyed counts as an exit, at once.
    log.clear();
    ball->transform().position({0, 0, 0});
    Step(1, 0.02);
    ASSERT_EQ(log.size(), 3u);
    log.clear();
    ball->SetActive(false);
    // No step comes between SetActive and this check, so the exits must be delivered inside the
    // call. The ball, now inactive, gets no exit of its own.
    EXPECT_EQ(log, (std::vector<std::string>{"zoneA exit ball", "zoneB exit ball"}));
    log.clear();
    ball->SetActive(true);
    Step(1, 0.02);
    // Switching the ball back on inside the zone counts as a new crossing, with three enters.
    EXPECT_EQ(log.size(), 3u);
    log.clear();
    E().Destroy(ball);
    Step(1, 0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"zoneA exit ball", "zoneB exit ball"}));

    // Two pieces of level geometry never report each other.
    log.clear();
    // The crate sits inside the zone, whose two logs would record it if a pair without any body
    // were reported.
    Box("crate", {0, 0, 0}, {1, 1, 1});
    Step(5, 0.02);
    EXPECT_TRUE(log.empty());

    // A trigger carried by a falling body crosses the zone once.
    log.clear();
    GameObject* faller = Make("faller");
    faller->transform().position({6, 8, 0});
    faller->AddComponent<SphereCollider>(0.3f);
    faller->AddComponent<Rigidbody>();
    // The sensor has no body of its own and rides on the faller's. Both colliders are reported
    // separately, under the names of their own objects.
    GameObject* sensor = Make("sensor", faller);
    sensor->AddComponent<SphereCollider>(0.5f)->isTrigger(true);
    Box("lowZone", {6, 0, 0}, {2, 2, 2}, Layers::Default, true)->AddComponent<ContactLog>(log, "low");
    // The fall begins at y = 8 and the zone ends at y = -1, so being below -5 afterwards proves
    // that both shapes went right through.
    RunFor(2);
    EXPECT_LT(faller->transform().position().y, -5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"low enter faller", "low enter sensor", "low exit faller",
                                             "low exit sensor"}));

    // A scene swap ends the pairs without exit hooks.
    log.clear();
    GameObject* again = Ball("again", {0, 0, 0}, 0.5f, true);
    again->AddComponent<ContactLog>(log, "again");
    Step(1, 0.02);
    // The ball also overlaps the crate left at the origin, but a kinematic body against level
    // geometry adds no "hit" line. Only the three trigger enters are logged.
    ASSERT_EQ(log.size(), 3u);
    log.clear();
    // The next scene's loader creates nothing, so the collider count must drop to zero after the
    // swap.
    E().scenes().Register(1, "next", [](Engine&) {});
    E().scenes().LoadImmediately(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(PhysicsWorld::Of(E()).colliderCount(), 0);
}

TEST_F(PhysicsTest, FallingBodyReportsOneCollisionWithContactData) {
    std::vector<std::string> log;
    GameObject* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    floor->AddComponent<ContactLog>(log, "floor");
    GameObject* crate = Make("crate");
    crate->transform().position({0, 3, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    auto* crateLog = crate->AddComponent<ContactLog>(log, "crate");
    // Long enough to land and come to rest. One line per side in the log shows that lying on the
    // floor does not repeat the enter hook.
    RunFor(3);
    EXPECT_EQ(log, (std::vector<std::string>{"floor hit crate", "crate hit floor"}));
    // The floor's top is at y = 0, so a unit crate rests with its centre at 0.5.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    const Collision& c = crateLog->last;
    EXPECT_EQ(c.collider->name(), "floor");
    // The fields describe the other side of the contact as the crate sees it, and the floor has no
    // body.
    EXPECT_EQ(c.rigidbody, nullptr);
    // Asserted, not just expected, because the next line reads contact 0.
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3f);  // from the floor towards the crate
    EXPECT_GT(c.relativeVelocity.y, 5.0f);            // the floor rushes up at the falling crate
}

TEST_F(PhysicsTest, DestroyingOrDisablingInsideContactHooksIsSafe) {
    std::vector<std::string> log;
    GameObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, Layers::Default, true);
    auto* zoneLog = zone->AddComponent<ContactLog>(log, "zone");
    GameObject* a = Ball("a", {0, 0, 10}, 0.5f, true);
    GameObject* b = Ball("b", {0, 0, 10}, 0.5f, true);
    b->AddComponent<ContactLog>(log, "b");
    // Lets the test ask afterwards whether the object is gone, without touching the pointer a.
    Ref<GameObject> aRef(a);
    // The first enter destroys its object, switches off the other entrant, and swaps the zone's
    // own collider for a new one, all in the middle of the step's deliveries.
    zoneLog->onEnter = [&](Collider& other) {
        // The callback stays installed, and b enters the zone again at the end of the test.
        // Without this check that enter would destroy b and swap the collider a second time.
        if (other.name() != "a") return;
        E().Destroy(&other.gameObject());
        b->SetActive(false);
        E().Destroy(zone->GetComponent<BoxCollider>());
        // The new sphere has radius 1 and b, of radius 0.5, waits 1 away from its centre, so they
        // overlap as soon as b is switched on again.
        zone->AddComponent<SphereCollider>(1.0f)->isTrigger(true);
    };
    a->transform().position({0, 0, 0});
    b->transform().position({0, 0, 1});
    // Both balls arrive in the same step, so b's enter is still due when a's enter switches b off.
    Step(1, 0.02);
    // b was switched off before its enter came up; a's exit comes with its destruction.
    EXPECT_EQ(log, (std::vector<std::string>{"zone enter a", "zone exit a"}));
    EXPECT_FALSE(aRef);
    // The ball a and the zone's old box are destroyed, and b is inactive and not counted.
    EXPECT_EQ(PhysicsWorld::Of(E()).colliderCount(), 1);  // the zone's new sphere
    log.clear();
    b->SetActive(true);
    Step(1, 0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"b enter zone", "zone enter b"}));  // b's collider is older
}

// ---------------------------------------------------------------- forces

TEST_F(PhysicsTest, ExplosionPushesBodiesInsideItsRadiusOnly) {
    // With no gravity, any velocity read below comes from the forces alone.
    Physics::gravity({0, 0, 0});
    GameObject* near = Ball("near", {2, 0, 0});
    GameObject* edge = Ball("edge", {-5.4f, 0, 0});  // surface 4.9 from the blast
    GameObject* far = Ball("far", {0, 0, 8});
    const Vector3 blast(0, 0, 0);
    std::vector<std::string> hit;
    for (Collider* c : Physics::OverlapSphere(blast, 5)) hit.push_back(c->name());
    // A body counts by its surface and not its centre: edge has its centre 5.4 away, outside the
    // radius of 5, but its surface at 4.9. The surface of far is at 7.5.
    EXPECT_EQ(hit, (std::vector<std::string>{"near", "edge"}));
    for (GameObject* go : {near, edge, far}) Body(go)->AddExplosionForce(200, blast, 5, 3);
    Step(1, 0.02);
    const Vector3 vn = Body(near)->velocity();
    EXPECT_GT(vn.x, 1.0f);  // away from the blast
    EXPECT_GT(vn.y, 0.5f);  // and lifted by the upward modifier
    EXPECT_LT(Body(edge)->velocity().x, 0.0f);
    EXPECT_LT(glm::length(Body(edge)->velocity()), glm::length(vn));  // falls off with distance
    // Compared exactly, because a body out of range must get no push at all, not a small one.
    EXPECT_EQ(Body(far)->velocity(), Vector3(0));

    // The other force modes and constant forces act in the next step, then clear.
    Rigidbody* rb = Body(far);
    rb->mass(2);
    rb->AddForce({0, 0, 100});                           // 100 N on 2 kg for 0.02 s: 1 m/s
    // This mode leaves mass out: the 2 kg body still gains the full 3 m/s.
    rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);  // 3 m/s
    // Forces are collected until the next step, so the velocity has not changed yet.
    EXPECT_EQ(rb->velocity(), Vector3(0));
    Step(1, 0.02);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 3.0f, 1e-4f);
    Step(1, 0.02);
    // A second step with no new force leaves the speed at 1 m/s. Had the 100 N been kept, it would
    // read 2.
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    // Unlike AddForce this needs no call per step. It adds 100 / 2 * 0.02 = 1 m/s along the body's
    // own forward axis.
    far->AddComponent<ConstantForce>()->relativeForce({0, 0, 100});
    far->transform().rotation(Euler(0, 90, 0));  // relative forward is now +X
    Step(1, 0.02);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    // The 1 m/s along Z remains from the earlier push: turning the body redirects the new force,
    // not the velocity it already has.
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
}

// ---------------------------------------------------------------- character controller

TEST_F(PhysicsTest, CharacterControllerGroundsSlidesAndSteps) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("wall", {3, 1, 0}, {1, 4, 20});
    Box("step", {0, 0.15f, 3}, {4, 0.3f, 2});   // top at 0.3: climbable
    Box("ledge", {0, 0.4f, -3}, {4, 0.8f, 2});  // top at 0.8: too high
    GameObject* player = Make("player");
    player->transform().position({0, 0.5f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->height(2);
    // A height of 2 with the centre 1 up puts the feet at the object's position, so y = 0 means
    // standing on the ground.
    cc->center({0, 1, 0});

    // Being grounded is a result of Move, so it is false before the first one.
    EXPECT_FALSE(cc->isGrounded());
    // Asks for 1 m down from 0.5 and gets only the half metre to the ground.
    cc->Move({0, -1, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.05f);

    cc->Move({0, 1.5f, 0});  // a jump
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(player->transform().position().y, 1.5f, 0.05f);
    // Needs about 15 moves from 1.5. The limit of 60 makes a controller that does not land fail
    // the next check instead of looping for ever.
    for (int i = 0; i < 60 && !cc->isGrounded(); ++i) cc->Move({0, -0.1f, 0});
    EXPECT_TRUE(cc->isGrounded());

    // Into the wall at an angle: stopped at the wall, sliding along it.
    const int flags = cc->Move({5, -0.1f, 5});
    // The result is a set of bits, and the downward part of the move may set others, so only this
    // bit is tested.
    EXPECT_TRUE(flags & CollisionFlags::Sides);
    const Vector3 p = player->transform().position();
    // The wall's face is at 3 - 0.5 = 2.5, and the controller's radius of 0.5 keeps its centre at
    // 2.
    EXPECT_NEAR(p.x, 3 - 0.5f - 0.5f, 0.05f);
    EXPECT_GT(p.z, 2.0f);

    // Walking back across: up the low step, blocked by the high ledge.
    player->transform().position({0, 0, 1});
    // Twenty moves of 0.1 take it from z = 1 to z = 3, the middle of the step. The constant
    // downward part keeps it on the ground, so y shows the step's height.
    for (int i = 0; i < 20; ++i) cc->Move({0, -0.1f, 0.1f});
    EXPECT_NEAR(player->transform().position().y, 0.3f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
    player->transform().position({0, 0, 0});
    // Forty moves would reach z = -4, but the ledge's face at z = -2 stops the centre one radius
    // before it, at -1.5.
    for (int i = 0; i < 40; ++i) cc->Move({0, -0.1f, -0.1f});
    EXPECT_NEAR(player->transform().position().z, -2 + 0.5f, 0.05f);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.05f);
}

// ---------------------------------------------------------------- determinism

// Drives a character controller in a circle and reports each frame's poses.
class Driver : public Component {
  public:
    explicit Driver(std::vector<float>& out) : out_(out) {}

  protected:
    void Update() override {
        auto* cc = GetComponent<CharacterController>();
        const float t = engine().time().time();
        // On the ground a small constant push down keeps contact, and in the air the fall gathers
        // speed. The value is scaled by 4 along with the direction below, so -1 means 4 m/s
        // downwards.
        fall_ = cc->isGrounded() ? -1.0f : fall_ - 20 * engine().time().deltaTime();
        cc->Move(Vector3(std::cos(t), fall_, std::sin(t)) * (4 * engine().time().deltaTime()));
    }
    // Runs after the frame's updates, so the recorded poses include this frame's Move.
    void LateUpdate() override {
        // The fixed order of names gives each frame the same layout: 7 objects of 7 floats, with
        // the walker last. A missing object is skipped, which shortens the frame and shows up in
        // the size check.
        for (const auto& go : {"crate0", "crate1", "crate2", "crate3", "ball", "player", "walker"})
            if (GameObject* g = engine().Find(go)) {
                const Vector3 p = g->transform().position();
                const Quaternion q = g->transform().rotation();
                out_.insert(out_.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
    }

  private:
    std::vector<float>& out_;
    float fall_ = 0;
};

// Both runs build the scene through the same lambda, so creation order, start values and the
// frames at which inputs come are the same. Any difference in the output then comes from the
// engine.
TEST_F(PhysicsTest, SameSceneAndInputsGiveIdenticalPositions) {
    auto run = [&] {
        std::vector<float> out;
        Box("ground", {0, -0.5f, 0}, {60, 1, 60});
        Box("pillar", {6, 1, 6}, {2, 2, 2});
        for (int i = 0; i < 4; ++i) {
            GameObject* crate = Make("crate" + std::to_string(i));
            // The crates are stacked 1.1 apart, each shifted by 0.3 and turned by 17 degrees more
            // than the one below, so the pile collides in many uneven ways.
            crate->transform().position({0.3f * i, 1 + 1.1f * i, 4});
            crate->transform().rotation(Euler(0, 17.0f * i, 5));
            crate->AddComponent<BoxCollider>();
            crate->AddComponent<Rigidbody>();
        }
        GameObject* ball = Ball("ball", {-4, 0.5f, 0});
        Body(ball)->velocity({3, 0, 1});
        GameObject* player = Make("player");
        player->transform().position({0, 0.1f, -4});
        player->AddComponent<CharacterController>()->center({0, 1, 0});
        player->AddComponent<Driver>(out);
        // Built once the ground and pillar stand and before the walker is made, so the agent finds
        // a mesh when it is added.
        EXPECT_TRUE(Navigation::Build(E()));
        GameObject* walker = Make("walker");
        walker->transform().position({-10, 0, -10});
        auto* agent = walker->AddComponent<NavMeshAgent>();
        for (int frame = 0; frame < 1000; ++frame) {
            if (frame == 1) agent->SetDestination({10, 0, 12});
            if (frame == 300) agent->SetDestination({-12, 0, 8});
            // The blast comes at a fixed frame. The query can also return level geometry, which
            // has no attached body and is passed over.
            if (frame == 200)
                for (Collider* c : Physics::OverlapSphere({0, 0, 4}, 6))
                    if (Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(400, {0, 0, 3}, 6, 1);
            Step(1, 1.0 / 60);
        }
        return out;
    };
    const std::vector<float> first = run();
    // run() removes nothing it creates, so the second scene needs a fresh engine or it would share
    // space with the first one's objects.
    NewProcess();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), 1000u * 7 * 7);
    // The comparison below reads as many floats from second as first holds, so the sizes must
    // match before it.
    ASSERT_EQ(first.size(), second.size());
    // Compares bits with no tolerance: a difference in the last digit of one float in 49,000
    // fails.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The scene did move: the walker crossed the field.
    EXPECT_GT(std::abs(first[first.size() - 7 + 2] - first[6 * 7 + 2]), 10.0f);
}

}  // namespace
