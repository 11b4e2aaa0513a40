#pragma once
// Elapsed real time for a front-end that runs at the speed of a screen (the desktop window), and for the
// headless executable's progress line. Next to SystemWallClock, the only reader of the machine's clocks
// and the only place that waits; game code and tests never use it.
#include <cstdint>

namespace engine {

class RealTimeClock {
  public:
    RealTimeClock();

    // Microseconds since the last lap (the first one: since construction).
    int64_t Lap();
    // Waits until `periodMicros` have passed since the last Pace call, for a screen without vsync.
    void Pace(int64_t periodMicros);

  private:
    int64_t lastLap_;
    int64_t lastPace_;
};

}  // namespace engine
