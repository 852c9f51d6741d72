#!/usr/bin/env bash
# Runs a shell command on a pseudo-terminal of its own (its standard input, output and controlling
# terminal, as from an interactive shell) on which nobody types: whatever reads that terminal
# waits, as it would for a user who is away. Ends with the command's exit status.
#   tools/on-a-terminal.sh 'cd build && ctest'
set -u
if [ $# -ne 1 ]; then
  echo "usage: $0 'command'" >&2
  exit 2
fi
if ! command -v script >/dev/null 2>&1; then
  echo "$0: 'script' (util-linux) is not installed" >&2
  exit 2
fi
# script passes its own standard input on to the terminal and sends an end of input when it
# ends, so it reads from a pipe that stays open, and empty, until the command is done.
flag=$(mktemp "${TMPDIR:-/tmp}/on-a-terminal.XXXXXX") || exit 2
trap 'rm -f "$flag"' EXIT
quoted_flag=$(printf %q "$flag")
{ while [ -e "$flag" ]; do sleep 1; done; } |
  script -qefc "( $1 ); status=\$?; rm -f $quoted_flag; exit \$status" /dev/null
exit "${PIPESTATUS[1]}"
