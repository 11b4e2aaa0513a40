#include "engine/physics/navigation.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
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

TEST_F(NavigationTest, AWalkIntoAWalledYardStopsOutsideItsWall) {
    // A closed yard in one corner of the ground: walkable inside, with no way in.
    Box("yard north", {10, 1, 14}, {8, 2, 0.5f});
    Box("yard south", {10, 1, 8}, {8, 2, 0.5f});
    Box("yard west", {6, 1, 11}, {0.5f, 2, 6});
    Box("yard east", {14, 1, 11}, {0.5f, 2, 6});
    ASSERT_TRUE(Navigation::Build(E()));
    std::vector<Vector3> corners;
    ASSERT_TRUE(Navigation::CalculatePath({10, 0, 11}, {11, 0, 12}, corners)) << "inside the yard";
    EXPECT_LT(Distance(corners.back(), {11, 0, 12}), 0.3f);
    ASSERT_TRUE(Navigation::CalculatePath({0, 0, -6}, {10, 0, 11}, corners));
    EXPECT_GT(Distance(corners.back(), {10, 0, 11}), 2.5f) << "the walk ends at the wall";
}

TEST_F(NavigationTest, BuildWithoutLevelGeometryFails) {
    for (auto* c : E().FindObjectsOfType<Collider>()) c->enabled(false);
    EXPECT_FALSE(Navigation::Build(E()));
    EXPECT_TRUE(log().ContainsSubstring("Navigation mesh not built"));
}

// Geometry a mesh cannot cover is refused before any count of tiles or cells is taken (those become
// ints); the mesh built before goes.
TEST_F(NavigationTest, GeometryBeyondWhatAMeshCoversIsRefused) {
    struct Case {
        const char* name;
        Vector3 pos, size;
        const char* error;
    };
    const Case cases[] = {
        {"huge",
         {0, 0, 0},
         {1e30f, 1, 1e30f},
         "Navigation mesh not built: the level geometry spans 1e+30 m by 1e+30 m, more than 16384 tiles of "
         "9.6 m; raise the tile size"},
        {"far", {1e9f, 0, 0}, {1, 1, 1}, "the level geometry spans 1e+09 m by 30 m"},
        {"tall",
         {0, 0, 0},
         {1, 1e30f, 1},
         "Navigation mesh not built: the level geometry is 1e+30 m high, more than 819.1 m; raise the cell "
         "height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Navigation::Build(E()));
        GameObject* go = Box(c.name, c.pos, c.size);
        EXPECT_FALSE(Navigation::Build(E()));
        EXPECT_TRUE(log().ContainsSubstring(c.error)) << log().Texts(LogLevel::Error).back();
        EXPECT_FALSE(NavigationWorld::Of(E()).built());
        E().Destroy(go);
        Step();
    }
}

TEST_F(NavigationTest, AnAreaCutsTheGeometryToIt) {
    NavMeshBuildSettings area;
    area.areaMin = {500, 0, 500};
    area.areaMax = {520, 0, 520};
    EXPECT_FALSE(Navigation::Build(E(), area));
    EXPECT_TRUE(log().Contains("Navigation mesh not built: no level geometry in the area"));

    // A ground far beyond what a mesh covers, cut to a level's area, ends at the area's sides.
    Box("endless", {0, -0.5f, 0}, {1e30f, 1, 1e30f});
    area.areaMin = {-40, 0, -40};
    area.areaMax = {40, 0, 40};
    ASSERT_TRUE(Navigation::Build(E(), area));
    NavMeshHit hit;
    EXPECT_TRUE(Navigation::SamplePosition({36, 0, 36}, hit, 1));
    EXPECT_FALSE(Navigation::SamplePosition({45, 0, 0}, hit, 1));
    EXPECT_FALSE(Navigation::Build(E())) << "the whole of it spans too far";
}

// A bake is kept: the same geometry builds again from memory or from the cache folder into the same
// mesh, on which an agent walks the very same path; a damaged file, or geometry that moved, bakes anew.
TEST_F(NavigationTest, AKeptBakeIsTheMeshAFreshBakeMakes) {
    char tmpl[] = "/tmp/ironvale-navmesh-XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    auto& world = NavigationWorld::Of(E());
    world.cacheFolder(folder);
    auto files = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& f : std::filesystem::directory_iterator(folder)) found.push_back(f.path());
        return found;
    };
    auto buildAndWalk = [&](NavMeshSource expected) {
        EXPECT_TRUE(Navigation::Build(E()));
        EXPECT_EQ(world.source(), expected);
        GameObject* go = Walker({0, 0, -6});
        go->GetComponent<NavMeshAgent>()->SetDestination({0, 0, 6});
        // Frames of exactly the same length every walk (a 60th of a second alternates in microseconds).
        RunFor(3, 1.0 / 64);
        std::vector<Vector3> path = go->GetComponent<Track>()->path;
        E().Destroy(go);
        Step(1, 1.0 / 64);
        return path;
    };

    NavigationWorld::ForgetBakes();
    const std::vector<Vector3> fresh = buildAndWalk(NavMeshSource::Baked);
    ASSERT_EQ(files().size(), 1u);
    const auto fileSize = std::filesystem::file_size(files()[0]);
    EXPECT_EQ(buildAndWalk(NavMeshSource::Memory), fresh);
    NavigationWorld::ForgetBakes();
    EXPECT_EQ(buildAndWalk(NavMeshSource::CacheFolder), fresh);

    std::filesystem::resize_file(files()[0], fileSize / 2);
    NavigationWorld::ForgetBakes();
    EXPECT_EQ(buildAndWalk(NavMeshSource::Baked), fresh);
    EXPECT_EQ(std::filesystem::file_size(files()[0]), fileSize) << "written whole again";

    E().Find("wall")->transform().position({-2, 1, 3});
    EXPECT_NE(buildAndWalk(NavMeshSource::Baked), fresh);
    EXPECT_EQ(files().size(), 2u);
    std::filesystem::remove_all(folder);
}

TEST_F(NavigationTest, QueriesFarOffTheMeshFindNothing) {
    ASSERT_TRUE(Navigation::Build(E()));
    auto* agent = Walker({0, 0, -6})->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    NavMeshHit hit;
    for (const Vector3& p : {Vector3(1e30f, 0, 0), Vector3(0, 0, -1e30f), Vector3(1e9f, 0, 1e9f)}) {
        SCOPED_TRACE(p.x + p.z);
        EXPECT_FALSE(Navigation::SamplePosition(p, hit, 3));
        EXPECT_FALSE(agent->SetDestination(p));
        EXPECT_FALSE(agent->Warp(p));
    }
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 0}, hit, 1e30f)) << "a search box beyond the world";
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(Navigation::SamplePosition({3, 0, 3}, hit, 3));
}

}  // namespace
