#include "engine/physics/navigation.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "tests/harness/harness.h"

using namespace engine;

namespace {

// Remembers where its object was after each frame.
class Track : public Component {
  public:
    std::vector<Vector3> path;

  protected:
    void LateUpdate() override { path.push_back(transform().position()); }
};

class NavigationTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Box("ground", {0, -0.5f, 0}, {30, 1, 30});
        // A wall across the middle with a gap at neither end of the path's straight line.
        Box("wall", {-2, 1, 0}, {20, 2, 1});
    }
    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size) {
        GameObject* go = Make(name);
        go->transform().position(pos);
        go->AddComponent<BoxCollider>(size);
        return go;
    }
    GameObject* Walker(const Vector3& pos) {
        GameObject* go = Make("walker");
        go->transform().position(pos);
        go->AddComponent<NavMeshAgent>();
        go->AddComponent<Track>();
        return go;
    }
    static bool InsideWall(const Vector3& p, float margin) {
        return p.x > -12 - margin && p.x < 8 + margin && std::abs(p.z) < 0.5f + margin;
    }
};

TEST_F(NavigationTest, AgentWalksAroundAnObstacleAndStopsWithinItsStoppingDistance) {
    ASSERT_TRUE(Navigation::Build(E()));
    GameObject* go = Walker({0, 0, -6});
    auto* agent = go->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->stoppingDistance(1.5f);
    const Vector3 target(0, 0, 6);
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    Step(2);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    // Around the wall's open end at x = 8: at least 2 × sqrt(8² + 6²) = 20 to go.
    EXPECT_GT(agent->remainingDistance(), 19.0f);

    ASSERT_TRUE(RunUntil([&] { return agent->remainingDistance() <= agent->stoppingDistance(); }, 20));
    RunFor(2);  // let it come to rest
    const Vector3 rest = go->transform().position();
    EXPECT_LE(Distance(rest, target), agent->stoppingDistance() + 0.1f);
    EXPECT_GT(Distance(rest, target), 0.3f);  // it stopped short instead of walking on to the point
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    Step(30);
    EXPECT_LT(Distance(go->transform().position(), rest), 0.01f);

    for (const Vector3& p : go->GetComponent<Track>()->path)
        ASSERT_FALSE(InsideWall(p, 0.3f)) << p.x << "," << p.z;
    EXPECT_NEAR(rest.y, 0.0f, 0.2f);  // on the ground, not on the wall
}

TEST_F(NavigationTest, StoppingWarpingAndAgentsOffTheMesh) {
    // Enabled before the mesh exists: it joins when the mesh is built.
    GameObject* go = Walker({5, 0, -6});
    auto* agent = go->GetComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({5, 0, -2}));
    EXPECT_TRUE(
        log().Contains("Navigation agent 'walker' has no destination: it is not on a navigation mesh"));
    ASSERT_TRUE(Navigation::Build(E()));
    ASSERT_TRUE(agent->isOnNavMesh());

    agent->speed(2);
    ASSERT_TRUE(agent->SetDestination({5, 0, -12}));
    RunFor(1);
    const float z1 = go->transform().position().z;
    EXPECT_LT(z1, -6.5f);
    agent->isStopped(true);
    RunFor(1);  // it brakes, then stays
    const float z2 = go->transform().position().z;
    RunFor(1);
    EXPECT_EQ(go->transform().position().z, z2);
    EXPECT_TRUE(agent->hasPath());
    agent->isStopped(false);
    RunFor(1);
    EXPECT_LT(go->transform().position().z, z2 - 1.0f);

    // Warp lands on the mesh and drops the path; a point far off the mesh is refused.
    ASSERT_TRUE(agent->Warp({-5, 1.5f, 6}));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(go->transform().position().x, -5, 1e-3f);
    EXPECT_NEAR(go->transform().position().y, 0, 0.2f);
    EXPECT_FALSE(agent->Warp({100, 0, 100}));

    NavMeshHit hit;
    EXPECT_TRUE(Navigation::SamplePosition({3, 2, 3}, hit, 3));
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
    EXPECT_FALSE(Navigation::SamplePosition({3, 0, 40}, hit, 3));
}

TEST_F(NavigationTest, APathGoesAroundTheWallAndEndsNearestToAGoalOffTheMesh) {
    std::vector<Vector3> corners;
    EXPECT_FALSE(Navigation::CalculatePath({0, 0, -6}, {0, 0, 6}, corners)) << "no mesh yet";
    ASSERT_TRUE(Navigation::Build(E()));
    ASSERT_TRUE(Navigation::CalculatePath({0, 0, -6}, {0, 0, 6}, corners));
    ASSERT_GE(corners.size(), 3u) << "a turn at the wall's open end";
    EXPECT_LT(Distance(corners.front(), {0, 0, -6}), 0.3f);
    EXPECT_LT(Distance(corners.back(), {0, 0, 6}), 0.3f);
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        length += Distance(corners[i - 1], corners[i]);
        // No leg crosses the wall.
        for (float t = 0; t <= 1; t += 0.05f)
            ASSERT_FALSE(InsideWall(Lerp(corners[i - 1], corners[i], t), 0));
    }
    EXPECT_GT(length, 19.0f);
    // A goal inside the wall: the walk ends beside it.
    ASSERT_TRUE(Navigation::CalculatePath({0, 0, -6}, {0, 1, 0}, corners));
    EXPECT_LT(Distance(corners.back(), {0, 0, 0}), 1.5f);
    // A start far off the mesh has no walk.
    EXPECT_FALSE(Navigation::CalculatePath({0, 0, 60}, {0, 0, 6}, corners));
    EXPECT_TRUE(corners.empty());
}

TEST_F(NavigationTest, BuildWithoutLevelGeometryFails) {
    for (auto* c : E().FindObjectsOfType<Collider>()) c->enabled(false);
    EXPECT_FALSE(Navigation::Build(E()));
    EXPECT_TRUE(log().ContainsSubstring("Navigation mesh not built"));
}

}  // namespace
