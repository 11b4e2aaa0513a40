#pragma once
// The engine clock. Advanced only by the frame loop; real and game time are integer microseconds so
// that repeated calls and waits land on exact frames.
#include <cmath>
#include <cstdint>

namespace engine {

inline int64_t SecondsToMicros(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

class Clock {
  public:
    int64_t realMicros() const { return realMicros_; }
    int64_t gameMicros() const { return gameMicros_; }
    int64_t frameCount() const { return frameCount_; }

    float time() const { return static_cast<float>(gameMicros_ * 1e-6); }
    float unscaledTime() const { return static_cast<float>(realMicros_ * 1e-6); }
    float realtimeSinceStartup() const { return unscaledTime(); }
    double timeAsDouble() const { return gameMicros_ * 1e-6; }
    double realtimeAsDouble() const { return realMicros_ * 1e-6; }
    float deltaTime() const { return static_cast<float>(deltaMicros_ * 1e-6); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaMicros_ * 1e-6); }
    float fixedDeltaTime() const { return static_cast<float>(fixedMicros_ * 1e-6); }
    void fixedDeltaTime(float seconds);
    int64_t fixedMicros() const { return fixedMicros_; }
    float timeScale() const { return timeScale_; }
    void timeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Smoothed frame time in seconds (frame-rate displays).
    float smoothDeltaTime() const { return smoothDelta_; }
    // Inside FixedUpdate this is true and deltaTime reads the fixed step.
    bool inFixedStep() const { return inFixed_; }

  private:
    friend class Engine;
    void Advance(int64_t realDeltaMicros);

    int64_t realMicros_ = 0;
    int64_t gameMicros_ = 0;
    int64_t frameCount_ = 0;
    int64_t deltaMicros_ = 0;
    int64_t unscaledDeltaMicros_ = 0;
    int64_t fixedMicros_ = 20000;
    int64_t fixedAccumulator_ = 0;
    int64_t savedDelta_ = 0;
    double scaledRemainder_ = 0;
    float timeScale_ = 1.0f;
    float smoothDelta_ = 0;
    bool inFixed_ = false;
};

// Static accessors over the current engine's clock, for code written against the usual engine
// vocabulary.
struct Time {
    static float time();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static void fixedDeltaTime(float s);
    static float timeScale();
    static void timeScale(float s);
    static int64_t frameCount();
    static float smoothDeltaTime();
};

}  // namespace engine
