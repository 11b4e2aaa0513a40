#pragma once
// Navigation meshes and agents. Navigation::Build turns the scene's level geometry (solid colliders
// without a rigid body) into a walkable mesh; call it after a scene has loaded and again when the
// level changes. Agents move on it in game time, once per frame before the components' Update, so a
// destination set in one frame is planned and followed from the next frame on.
//
// A bake is kept by a key of everything it is made from (the geometry in the area, the settings): a
// build with the same input takes the kept mesh, from this process's memory or from the cache folder
// an earlier run wrote, instead of baking again. The mesh is the same either way, byte for byte.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace engine {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // highest step walked up
    float agentSlope = 45.0f;  // steepest walkable slope, degrees
    float cellSize = 0.2f;     // horizontal voxel size
    float cellHeight = 0.1f;
    int tileSize = 48;           // cells per tile side
    float minRegionArea = 2.0f;  // isolated walkable islands smaller than this (in m²) are dropped
    int layerMask = ~0;          // layers of the colliders that count as level geometry
    int maxAgents = 128;
    // The playing area: only level geometry over the box from areaMin to areaMax (x and z; y is not
    // used) counts, cut at the box's sides. An empty box: all of the scene's geometry.
    Vector3 areaMin{0};
    Vector3 areaMax{0};
};

// Where the mesh of a build came from.
enum class NavMeshSource { Baked, Memory, CacheFolder };

struct NavMeshHit {
    Vector3 position{0};
    float distance = 0;
    bool hit = false;
};

class NavMeshAgent;

// The engine's navigation state (a service). Agents enabled before a build join when it completes.
class NavigationWorld final : public Engine::ServiceBase {
  public:
    static NavigationWorld& Of(Engine& engine);
    explicit NavigationWorld(Engine& engine);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // Replaces the mesh; false (with an error logged) when nothing walkable was found.
    bool Build(const NavMeshBuildSettings& settings);
    // Told before (false) and after (true) every build in any engine: building the mesh of a large
    // level takes a noticeable time, and the executable says so. An empty function removes it.
    static void SetBuildObserver(std::function<void(bool finished)> observer);
    void Clear();
    bool built() const;
    int polygonCount() const;
    // That of the last successful build.
    NavMeshSource source() const;
    // Where bakes are kept between runs; empty (the default): only in this process's memory.
    void cacheFolder(std::string folder);
    const std::string& cacheFolder() const;
    // The user's cache folder for bakes ($XDG_CACHE_HOME or ~/.cache, then ironvale/navmesh); empty
    // when neither is set.
    static std::string DefaultCacheFolder();
    // Forgets the bakes this process keeps in memory (the cache folder stays): the next build of each
    // level bakes or reads its file again.
    static void ForgetBakes();
    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const;
    // The corners of the shortest walk on the mesh from `from` to `to` (each end taken to the nearest
    // point of the mesh within a few units), the start first and the end last. When no walk reaches
    // `to` the corners end at the reachable point nearest to it. False when an end is off the mesh.
    bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) const;
    // Advances every agent by `seconds` of game time (the engine does this each frame).
    void Advance(float seconds);

    struct Impl;

  private:
    friend class NavMeshAgent;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    int hook_ = 0;
    int sceneHandler_ = 0;
};

// Static access over the current engine.
struct Navigation {
    static bool Build(Engine& engine, const NavMeshBuildSettings& settings = {});
    static void Clear(Engine& engine);
    // Nearest point on the mesh within `maxDistance` of `source`.
    static bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance);
    static bool CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);
};

class NavMeshAgent : public Component {
  public:
    ~NavMeshAgent() override;

    // Plans a path to the nearest reachable point of the mesh; false (with an error logged) when the
    // agent is not on a mesh or the point is off it.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return destination_; }
    void ResetPath();
    // Moves the agent to a point on the mesh at once; clears the path.
    bool Warp(const Vector3& position);

    float speed() const { return speed_; }
    void speed(float s);
    float acceleration() const { return acceleration_; }
    void acceleration(float a);
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void angularSpeed(float a) { angularSpeed_ = a; }
    // The agent comes to rest once it is this close to the end of its path.
    float stoppingDistance() const { return stoppingDistance_; }
    void stoppingDistance(float d) { stoppingDistance_ = d < 0 ? 0 : d; }
    bool isStopped() const { return isStopped_; }
    void isStopped(bool stopped);
    float radius() const { return radius_; }
    void radius(float r);
    float height() const { return height_; }
    void height(float h);
    float baseOffset() const { return baseOffset_; }
    void baseOffset(float o) { baseOffset_ = o; }
    bool updatePosition() const { return updatePosition_; }
    void updatePosition(bool on) { updatePosition_ = on; }
    bool updateRotation() const { return updateRotation_; }
    void updateRotation(bool on) { updateRotation_ = on; }

    // A path has been asked for and is not planned yet.
    bool pathPending() const { return pathPending_; }
    bool hasPath() const { return hasPath_; }
    // Along the path to its end; infinity while a path is pending, 0 without a path.
    float remainingDistance() const;
    Vector3 velocity() const { return velocity_; }
    Vector3 nextPosition() const { return nextPosition_; }
    bool isOnNavMesh() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class NavigationWorld;

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;

    Vector3 destination_{0};
    bool hasDestination_ = false;
    bool pathPending_ = false;
    bool hasPath_ = false;
    bool parked_ = false;  // at rest inside the stopping distance
    float remaining_ = 0;
    Vector3 velocity_{0};
    Vector3 nextPosition_{0};
    Vector3 lastWritten_{0};
    int slot_ = -1;  // index in the crowd, -1 when not on a mesh
    uint64_t id_ = 0;
    NavigationWorld* world_ = nullptr;
};

}  // namespace engine
