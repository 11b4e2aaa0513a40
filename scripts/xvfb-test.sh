#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with Mesa's software OpenGL: the window's tests run
# this way on machines without a screen. The display number starts at a random place so that tests run
# in parallel do not race for the same one; -noreset keeps the server up between a test's windows.
set -euo pipefail
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
  env LIBGL_ALWAYS_SOFTWARE=1 "$@"
