/*
 * Draws numbers from the shared generator; an empty range returns its minimum without advancing
 * it.
 */
#include "engine/random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Both ends are included here, so Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
}
float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(gen_);
}
float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
