#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) in build/fuzz and runs each for a number of seconds.
#   scripts/fuzz.sh [seconds=60] [target...]      targets: ads_config scene_loader (default: both)
# Each corpus grows in build/fuzz/bench/fuzz/corpus/<target> and is kept between runs; the shipped content
# seeds it. A finding is written to build/fuzz/bench/fuzz/ as crash-*, leak-* or timeout-*.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ads_config scene_loader)

out=build/fuzz
cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DIRONVALE_FUZZ=ON -DIRONVALE_FUZZ_SECONDS="$seconds" -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF \
  -DIRONVALE_WINDOW=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# The runs are the "fuzz" tests of that build, with the time given.
tests=$(printf '^fuzz_%s$|' "${targets[@]}")
ctest --test-dir "$out" -L fuzz -R "${tests%|}" --output-on-failure
