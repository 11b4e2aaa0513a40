#!/usr/bin/env bash
# Installs what the build needs, configures, builds, and then runs the game or the tests.
#   ./setup.sh run [ironvale args...]   optimised build, then `ironvale autoplay` (or the args given)
#   ./setup.sh play [play args...]      optimised build, then the game in a window (`ironvale play`)
#   ./setup.sh test                     sanitizer build, then every test
#   ./setup.sh build                    optimised build only
#   ./setup.sh bench                    optimised build, then every benchmark
# Builds run as many jobs as both the cores and the free memory allow (IRONVALE_JOBS=N overrides).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libsqlite3-dev libbullet-dev librecast-dev libglm-dev libcli11-dev clang-format)

# The desktop window (SDL2, OpenGL, Dear ImGui, stb) and its tests (a virtual display, Mesa). Without them
# the game and its tests build headless.
window_packages=(libsdl2-dev libimgui-dev libgl-dev libgl1-mesa-dri libstb-dev fonts-dejavu-core xvfb xauth)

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

mode=${1:-run}
[ $# -gt 0 ] && shift

# Parallel jobs: one per core, but no more than the free memory holds at `mb` megabytes a job, keeping
# 1 GB for everything else. A sanitizer compile of the larger test files peaks near 1.4 GB, an optimised
# compile near 0.6 GB. IRONVALE_JOBS overrides.
jobs_for() { # mb per job
  local cores avail n
  cores=$(nproc)
  avail=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || true)
  n=$(( (${avail:-0} - 1024) / $1 ))
  (( n > cores )) && n=$cores
  (( n < 1 )) && n=1
  echo "${IRONVALE_JOBS:-$n}"
}

# Configures and builds quietly; the compiler's output goes to DIR/build.log and is shown on failure.
# The build is announced when a source changed since the last one.
build() { # dir, mb per compile job, extra cmake args...
  local dir=$1 mb=$2 jobs; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  jobs=$(jobs_for "$mb")
  if [ ! -e "$dir/build.log" ] || [ -n "$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \
        -o -name CMakeLists.txt \) -newer "$dir/build.log" -print -quit)" ]; then
    echo "setup: building $dir with $jobs jobs (a few minutes the first time)" >&2
  fi
  if ! cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log" >&2
    echo "setup: the build failed; its whole output is in $dir/build.log" >&2
    exit 1
  fi
}

case "$mode" in
  run)
    build build/release 768 -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    if [ $# -eq 0 ]; then set -- autoplay; fi
    exec build/release/app/ironvale "$@"
    ;;
  play)
    build build/release 768 -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    exec build/release/app/ironvale play "$@"
    ;;
  build)
    build build/release 768 -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF -DIRONVALE_BENCH=OFF
    ;;
  test)
    scripts/check-format.sh
    build build/asan 1536 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DIRONVALE_SANITIZE=ON
    ln -sf build/asan/compile_commands.json compile_commands.json
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/asan --output-on-failure -j "$(jobs_for 512)" --timeout 300
    # Callbacks from background threads: the services and monetization tests again under ThreadSanitizer.
    build build/tsan 1536 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DIRONVALE_TSAN=ON \
      -DIRONVALE_BENCH=OFF -DIRONVALE_WINDOW=OFF
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L tsan --output-on-failure -j "$(jobs_for 512)" --timeout 300
    ;;
  bench)
    build build/bench 768 -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF
    for b in build/bench/bench/bench_*; do "$b"; done
    ;;
  *)
    echo "usage: $0 run|play|test|build|bench" >&2; exit 2 ;;
esac
