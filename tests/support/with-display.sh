#!/bin/sh
# Runs a test program on a virtual display of its own (Xvfb through xvfb-run, Mesa's software
# OpenGL), so that window tests run on machines without a screen and in parallel:
#   with-display.sh program [arguments...]
# Listing the tests needs no display. Without xvfb-run the test is skipped (status 77, which
# ctest reports as skipped); scripts/deps.sh installs it.
for arg in "$@"; do
  case "$arg" in --gtest_list_tests) exec "$@" ;; esac
done
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed (package xvfb): window test skipped"
  exit 77
fi
auth=$(mktemp "${TMPDIR:-/tmp}/with-display-auth.XXXXXX")
trap 'rm -f "$auth"' EXIT INT TERM
# A random first display number keeps parallel runs from racing for the same one.
first=$(( 100 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 ))
unset WAYLAND_DISPLAY
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -n "$first" -f "$auth" -s "-screen 0 1280x720x24 -nolisten tcp" "$@"
