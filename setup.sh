#!/usr/bin/env bash
# Installs what the build needs, configures, builds, and then runs the game or the tests.
#   ./setup.sh run [ironvale args...]   optimised build, then `ironvale autoplay` (or the args given)
#   ./setup.sh play [play args...]      optimised build, then the game in a window (`ironvale play`)
#   ./setup.sh test                     sanitizer build, then every test
#   ./setup.sh build                    optimised build only
#   ./setup.sh bench                    optimised build, then every benchmark
#   ./setup.sh fuzz [seconds=60]        the libFuzzer targets (clang), each run for that long
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libsqlite3-dev libbullet-dev librecast-dev libglm-dev libcli11-dev clang-format)

# The desktop window (SDL2, OpenGL, Dear ImGui, stb) and its tests (a virtual display, Mesa). Without them
# the game and its tests build headless.
window_packages=(libsdl2-dev libimgui-dev libgl-dev libgl1-mesa-dri libstb-dev fonts-dejavu-core xvfb xauth)
# libFuzzer is clang's; only the fuzz command needs it.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
window_missing=()
for p in "${window_packages[@]}"; do
  installed "$p" || window_missing+=("$p")
done
if ((${#window_missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    missing+=("${window_missing[@]}")
  else
    echo "setup: the window (ironvale play) needs ${window_missing[*]}; building without it" >&2
  fi
fi
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: run 'sudo apt-get install -y ${missing[*]}' or run this script as root" >&2
    exit 1
  fi
fi

jobs=$(nproc)
mode=${1:-run}
[ $# -gt 0 ] && shift

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    build build/release -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    if [ $# -eq 0 ]; then set -- autoplay; fi
    exec build/release/app/ironvale "$@"
    ;;
  play)
    build build/release -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    exec build/release/app/ironvale play "$@"
    ;;
  build)
    build build/release -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    ;;
  test)
    scripts/check-format.sh
    build build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DIRONVALE_SANITIZE=ON
    ln -sf build/asan/compile_commands.json compile_commands.json
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300
    # Callbacks from background threads: the services and monetization tests again under ThreadSanitizer.
    build build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DIRONVALE_TSAN=ON -DIRONVALE_BENCH=OFF \
      -DIRONVALE_WINDOW=OFF
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L tsan --output-on-failure -j "$jobs" --timeout 300
    ;;
  bench)
    build build/bench -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF
    for b in build/bench/bench/bench_*; do "$b"; done
    ;;
  fuzz)
    exec scripts/fuzz.sh "$@"
    ;;
  *)
    echo "usage: $0 run|play|test|build|bench|fuzz" >&2; exit 2 ;;
esac
