// Content names for navigation agents: enemies and hostages are written with their agent settings.
#include "engine/physics/navigation.h"
#include "engine/scenedata/registry.h"

namespace engine {

// Content values go through the agent's own getters and setters, so a value read from content
// takes the same path as one set by game code. The strings are the names that content uses, so
// renaming one breaks content already written with it.
IRONVALE_COMPONENT_AS(NavMeshAgent, "NavMeshAgent") {
    type.Property<float>(
        "speed", [](const NavMeshAgent& a) { return a.speed(); },
        [](NavMeshAgent& a, float s) { a.speed(s); });
    type.Property<float>(
        "acceleration", [](const NavMeshAgent& a) { return a.acceleration(); },
        [](NavMeshAgent& a, float v) { a.acceleration(v); });
    type.Property<float>(
        "angularSpeed", [](const NavMeshAgent& a) { return a.angularSpeed(); },
        [](NavMeshAgent& a, float v) { a.angularSpeed(v); });
    type.Property<float>(
        "stoppingDistance", [](const NavMeshAgent& a) { return a.stoppingDistance(); },
        [](NavMeshAgent& a, float d) { a.stoppingDistance(d); });
    // From here on the values carry kWorldLimit as an extra bound; the four motion values above
    // are registered without one.
    type.Property<float>(
            "radius", [](const NavMeshAgent& a) { return a.radius(); },
            [](NavMeshAgent& a, float r) { a.radius(r); })
        .Within(kWorldLimit);
    type.Property<float>(
            "height", [](const NavMeshAgent& a) { return a.height(); },
            [](NavMeshAgent& a, float h) { a.height(h); })
        .Within(kWorldLimit);
    type.Property<float>(
            "baseOffset", [](const NavMeshAgent& a) { return a.baseOffset(); },
            [](NavMeshAgent& a, float o) { a.baseOffset(o); })
        .Within(kWorldLimit);
}

}  // namespace engine
