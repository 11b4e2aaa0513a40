#pragma once
// How long a failed network call waits before it is tried again: 2, 4, 8, 16, 32, then 64 seconds for
// the n-th failure in a row, and no further try after the tenth.
#include <algorithm>
#include <cmath>

inline constexpr int kMaxFailuresInARow = 10;

inline double RetryBackOffSeconds(int failuresInARow) {
    return std::ldexp(1.0, std::min(6, failuresInARow));
}
