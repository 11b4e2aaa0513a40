#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format; prints the files that do.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format not found" >&2; exit 1; }
bad=$(git ls-files '*.cpp' '*.h' | xargs -r -n 50 clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h)' | sort -u || true)
if [ -n "$bad" ]; then
  echo "format: these files differ from .clang-format (run clang-format -i on them):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
