// Ray casts into 1,000 static boxes through the world (broadphase) against a loop over every box
// with the same exact box test, and one physics step with 100 moving bodies.
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/geometry.h"
#include "engine/physics/rigidbody.h"

using namespace engine;

namespace {

// Both ray casts use this limit; with different limits their hits could not be compared.
constexpr float kRayLength = 200;

// The same 1,000 boxes twice: as colliders in an engine's physics world and as plain records for
// the loop, with 1,024 rays to cast at either. The fixed seed gives both ray benchmarks the same
// boxes and rays.
struct BoxScene {
    struct Box {
        Vector3 position;
        // Kept inverted because each test turns the ray into the box's own axes.
        Quaternion inverseRotation;
        Vector3 half;
    };

    BoxScene() {
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> xz(-100, 100), y(0, 20), size(0.5f, 3), yaw(0, 360),
            unit(-1, 1);
        for (int i = 0; i < 1000; ++i) {
            GameObject* go = engine.CreateGameObject("box");
            const Vector3 p(xz(gen), y(gen), xz(gen));
            const Quaternion q = Euler(0, yaw(gen), 0);
            const Vector3 s(size(gen), size(gen), size(gen));
            go->transform().position(p);
            go->transform().rotation(q);
            go->AddComponent<BoxCollider>(s);
            // The collider takes the full size, the record half of it: a 2 x 1 x 3 box is stored
            // as 1, 0.5, 1.5.
            boxes.push_back({p, glm::inverse(q), s * 0.5f});
        }
        for (int i = 0; i < 1024; ++i) {
            // Flattened directions keep more rays among the boxes, which spread 200 units sideways
            // but only about 20 upwards.
            Vector3 d(unit(gen), unit(gen) * 0.3f, unit(gen));
            // A vector this close to zero has no usable direction to normalise.
            if (glm::length(d) < 1e-3f) d = kForward;
            rays.push_back({Vector3(xz(gen), y(gen), xz(gen)), glm::normalize(d)});
        }
        // No physics step runs in this scene, so the transforms set above are handed to the world
        // here, before the first ray.
        PhysicsWorld::Of(engine).SyncTransforms();
    }

    // Nearest hit over every box, with the same exact test the world uses.
    float BruteForce(const Ray& r, int& index) const {
        // The best distance so far is also the limit for the next box, so it only shrinks. With no
        // hit, the full ray length comes back and index stays -1.
        float best = kRayLength;
        index = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            float d;
            Vector3 n;
            // Rotation keeps lengths, so distances from different boxes compare directly. An
            // unrotated box at x = 10 with half size 1, hit from the origin along +x, sees the ray
            // start at -10 and gives 9.
            if (geometry::RayBox(b.inverseRotation * (r.origin - b.position), b.inverseRotation * r.direction,
                                 b.half, best, d, n) &&
                d < best) {
                best = d;
                index = static_cast<int>(i);
            }
        }
        return best;
    }

    Engine engine;
    std::vector<Box> boxes;
    std::vector<Ray> rays;
};

void BM_RaycastBroadphase(benchmark::State& state) {
    BoxScene scene;
    // Both ways must agree before their speed is compared.
    for (const Ray& r : scene.rays) {
        RaycastHit hit;
        int index;
        const float brute = scene.BruteForce(r, index);
        const bool got = Physics::Raycast(r.origin, r.direction, hit, kRayLength);
        // Hit or miss must match, and distances to within 0.001. Which box was hit is not
        // compared, so two boxes at the same distance are no disagreement.
        if (got != (index >= 0) || (got && std::abs(hit.distance - brute) > 1e-3f)) {
            state.SkipWithError("broadphase and brute force disagree");
            return;
        }
    }
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        // Iteration 1,024 starts again at ray 0.
        const Ray& r = scene.rays[i++ % scene.rays.size()];
        RaycastHit hit;
        hits += Physics::Raycast(r.origin, r.direction, hit, kRayLength);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBroadphase);

void BM_RaycastBruteForce(benchmark::State& state) {
    BoxScene scene;
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        // The same ray order as the broadphase run, so over full rounds the two hit shares should
        // match.
        const Ray& r = scene.rays[i++ % scene.rays.size()];
        int index;
        benchmark::DoNotOptimize(scene.BruteForce(r, index));
        hits += index >= 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBruteForce);

// 100 boxes and balls dropped onto a floor, falling, colliding and settling; lifted again every 150
// steps (outside the timing) so that the bodies keep moving.
void BM_PhysicsStep100Bodies(benchmark::State& state) {
    Engine engine;
    GameObject* floor = engine.CreateGameObject("floor");
    // One unit thick and centred at -0.5, the floor has its top at y = 0. It has no Rigidbody and
    // stays put.
    floor->transform().position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(Vector3(40, 1, 40));
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), height(1, 5), speed(-2, 2);
    // Start values of each body, kept for the lift.
    struct Start {
        Rigidbody* rb;
        Vector3 position;
        Vector3 velocity;
    };
    std::vector<Start> starts;
    for (int i = 0; i < 100; ++i) {
        GameObject* go = engine.CreateGameObject("body");
        // A 10 by 10 grid, 2 apart: body 37 stands at x = 5, z = -3 before jitter. Jitter of 0.3
        // leaves neighbours at least 1.4 apart, more than the 0.9 ball or 0.8 box, so none start
        // overlapping.
        const Vector3 p(-9 + 2.0f * (i % 10) + jitter(gen), height(gen), -9 + 2.0f * (i / 10) + jitter(gen));
        go->transform().position(p);
        if (i % 2)
            go->AddComponent<BoxCollider>(Vector3(0.8f));
        else
            go->AddComponent<SphereCollider>(0.45f);
        auto* rb = go->AddComponent<Rigidbody>();
        const Vector3 v(speed(gen), 0, speed(gen));
        rb->velocity(v);
        starts.push_back({rb, p, v});
    }
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    int step = 0;
    for (auto _ : state) {
        if (++step % 150 == 0) {
            state.PauseTiming();
            for (auto& s : starts) {
                s.rb->position(s.position);
                s.rb->rotation(QuaternionIdentity());
                s.rb->velocity(s.velocity);
                // Bodies began without spin; what they picked up in collisions must not carry over
                // into the next drop.
                s.rb->angularVelocity(Vector3(0));
            }
            state.ResumeTiming();
        }
        // At 0.02 s a step, the 150 steps between lifts are 3 simulated seconds.
        world.Step(0.02f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep100Bodies);

}  // namespace
