#!/usr/bin/env bash
# Starts the menu from a run directory of its own (what "make run" does):
#   tools/run-menu.sh BUILD RUNDIR [switches of the menu...]
#   tools/run-menu.sh --display-check   (only says, and fails, when no window could be opened)
# The first time, RUNDIR is made from the stage of BUILD. Later, the programs and the help file
# are brought up to date from the stage, and everything else there (the menu, icon files,
# settings, passwords, the time log) is kept, so that a build never changes what the user did
# and the stage never sees it. Remove RUNDIR to start afresh from the demo menu.
set -u
display_check() {
  if [ "${ZK_VIDEO:-}" != headless ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "make run: no display to open the menu's window on (DISPLAY is not set): run it in a desktop session, or headless with a macro: ZK_VIDEO=headless make run ARGS=/CDEMO.MAC" >&2
    exit 1
  fi
}
if [ "${1:-}" = --display-check ]; then
  display_check
  exit 0
fi
build=${1:-build}
rundir=${2:-run}
shift 2 2>/dev/null || shift $#
stage="$build/stage"

if [ ! -x "$stage/zk" ] || [ ! -x "$stage/zk_prog" ]; then
  echo "make run: the menu is not built in $stage" >&2
  exit 1
fi
display_check

# Files that the menu never writes: always the stage's. The others are copied only once.
programs=(zk zk_prog ZK_PROG.OVR ZK.HLP)
mkdir -p "$rundir" || exit 1
for path in "$stage"/*; do
  [ -f "$path" ] || continue
  name=${path##*/}
  target="$rundir/$name"
  refresh=false
  for p in "${programs[@]}"; do [ "$p" = "$name" ] && refresh=true; done
  if [ ! -e "$target" ]; then
    cp -p "$path" "$target" || exit 1
  elif $refresh && ! cmp -s "$path" "$target"; then
    # Beside, then renamed over, so that a menu still running from here keeps its own copy.
    cp -p "$path" "$target.new" && mv -f "$target.new" "$target" || exit 1
  fi
done

if [ "${ZK_VIDEO:-}" = headless ] && [[ " $* " != *" /C"* && " $* " != *" /c"* ]]; then
  echo "make run: headless, with no macro the menu starts and ends at once; give one with ARGS=/CDEMO.MAC (a name relative to $rundir)" >&2
fi
# The menu keeps its settings and batch files beside itself, in the run directory.
unset ZK
cd "$rundir" || exit 1
exec ./zk "$@"
