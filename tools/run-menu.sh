#!/usr/bin/env bash
# Starts the menu from the stage of a build; without a display, under Xvfb when it is installed.
set -u
build=${1:-build}
stage="$build/stage"
if [ -x "$stage/zk" ]; then
  cmd=("$stage/zk")
elif [ -x "$build/bin/testcard" ]; then
  cmd=("$build/bin/testcard")
else
  echo "Nothing to run yet in $stage" >&2; exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ "${ZK_VIDEO:-}" != headless ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "No display: running under Xvfb (set ZK_VIDEO=headless to run without a window)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "${cmd[@]}"
  fi
fi
exec "${cmd[@]}"
