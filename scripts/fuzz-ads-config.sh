#!/usr/bin/env bash
# Builds the ads configuration fuzzer (libFuzzer, ASan, UBSan) and runs it for a number of seconds.
#   scripts/fuzz-ads-config.sh [seconds=60] [extra libFuzzer flags...]
# The corpus grows in build/fuzz/corpus and is kept between runs; content/AdsConfig.json seeds it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
out=build/fuzz
mkdir -p "$out/corpus" "$out/seed"
cp content/AdsConfig.json "$out/seed/AdsConfig.json"

srcs=(bench/fuzz/ads_config_fuzz.cpp monetization/AdsConfig.cpp monetization/AdsConfigReport.cpp
      monetization/PlaceholderReader.cpp monetization/VardenixPlaceholders.cpp monetization/VardenixLog.cpp
      engine/log.cpp)
clang++ -std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "${srcs[@]}" -o "$out/ads_config_fuzz"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$out/ads_config_fuzz" -max_total_time="$seconds" -max_len=8192 -dict=bench/fuzz/ads_config.dict \
  -artifact_prefix="$out/" -print_final_stats=1 "$@" "$out/corpus" "$out/seed"
