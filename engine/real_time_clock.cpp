#include "engine/real_time_clock.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {

int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RealTimeClock::RealTimeClock() : lastLap_(NowMicros()), lastPace_(lastLap_) {}

int64_t RealTimeClock::Lap() {
    const int64_t now = NowMicros();
    const int64_t elapsed = now - lastLap_;
    lastLap_ = now;
    return elapsed;
}

void RealTimeClock::Pace(int64_t periodMicros) {
    const int64_t due = lastPace_ + periodMicros;
    const int64_t now = NowMicros();
    if (now < due) std::this_thread::sleep_for(std::chrono::microseconds(due - now));
    // A late frame starts the next period now rather than rushing to catch up.
    lastPace_ = now < due ? due : now;
}

}  // namespace engine
