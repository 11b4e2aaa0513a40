#pragma once
// One seeded generator for everything random; the engine owns it (`Engine::random()`).
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    int Range(int minInclusive, int maxExclusive);  // min when the range is empty
    float Range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    std::mt19937_64& generator() { return gen_; }

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
