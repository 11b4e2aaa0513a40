#!/usr/bin/env bash
# Installs what the build needs, configures, builds, and then runs the game or the tests.
#   ./setup.sh run [ironvale args...]   optimised build, then `ironvale autoplay` (or the args given)
#   ./setup.sh play [play args...]      optimised build, then the game in a window (`ironvale play`)
#   ./setup.sh test                     sanitizer builds, then every test (and, on more than 2 cores with
#                                       clang's libFuzzer installed, a minute of each fuzz target)
#   ./setup.sh build                    optimised build only
#   ./setup.sh bench                    optimised build, then every benchmark
#   ./setup.sh fuzz [seconds=60]        the libFuzzer targets (clang), each run for that long
# Builds run as many jobs as both the cores and the free memory allow (IRONVALE_JOBS=N overrides).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libsqlite3-dev libbullet-dev librecast-dev libglm-dev libcli11-dev clang-format lld)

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
# The build is announced when a source changed since the last one. Only the targets in `targets` when
# it is set; every target otherwise. lld links in a quarter of the time of ld.
targets=()
build() { # dir, mb per compile job, extra cmake args...
  local dir=$1 mb=$2 jobs; shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld "$@" >/dev/null
  jobs=$(jobs_for "$mb")
  if [ ! -e "$dir/build.log" ] || [ -n "$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \
        -o -name CMakeLists.txt \) -newer "$dir/build.log" -print -quit)" ]; then
    echo "setup: building $dir with $jobs jobs (a few minutes the first time)" >&2
  fi
  if ! cmake --build "$dir" -j "$jobs" ${targets[@]+--target "${targets[@]}"} >"$dir/build.log" 2>&1; then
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
    # Compiling is nearly all of the time: the sanitizer builds are unoptimised with line tables only
    # (reports still name files and lines), leave out the benchmarks (`./setup.sh bench` builds them),
    # and run each test binary as one process rather than one per test.
    scripts/check-format.sh
    sanitized=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DIRONVALE_BENCH=OFF
               -DIRONVALE_TEST_PER_BINARY=ON)
    build build/asan 1536 "${sanitized[@]}" -DIRONVALE_SANITIZE=ON
    ln -sf build/asan/compile_commands.json compile_commands.json
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build/asan --output-on-failure -j "$(jobs_for 512)"
    # Callbacks from background threads: the services and monetization tests again under ThreadSanitizer,
    # built alone (with the libraries they link), not the executable or the other tests.
    targets=(services_tests monetization_tests)
    build build/tsan 1536 "${sanitized[@]}" -DIRONVALE_TSAN=ON -DIRONVALE_WINDOW=OFF
    targets=()
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L tsan --output-on-failure -j "$(jobs_for 512)"
    # A minute of each fuzz target: a third build, left out on 2 cores (IRONVALE_FUZZ_TESTS=1 forces it,
    # =0 skips it).
    fuzz=${IRONVALE_FUZZ_TESTS:-auto}
    if [ "$fuzz" = auto ]; then
      fuzz=0
      if (($(nproc) > 2)) && command -v clang++ >/dev/null && installed libclang-rt-dev; then fuzz=1; fi
    fi
    if [ "$fuzz" = 1 ]; then
      scripts/fuzz.sh 60
    else
      echo "setup: the fuzz runs are left out (./setup.sh fuzz runs them)" >&2
    fi
    ;;
  bench)
    build build/bench 768 -DCMAKE_BUILD_TYPE=Release -DIRONVALE_TESTS=OFF
    for b in build/bench/bench/bench_*; do "$b"; done
    ;;
  fuzz)
    exec scripts/fuzz.sh "$@"
    ;;
  *)
    echo "usage: $0 run|play|test|build|bench|fuzz" >&2; exit 2 ;;
esac
