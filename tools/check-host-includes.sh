#!/usr/bin/env bash
# Host calls belong to platform/: product code elsewhere (the menu, the overlay, the desktop
# library, the archive engine, the installer, the start batch, the tools) includes no host header.
# The files listed below still do and wait for their routines to move into platform/; the list
# only shrinks. Fails, naming the file and the header, for any other.
# Usage: tools/check-host-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
not_yet_moved=(
  tools/zkzip/zkzip_main.cpp
  zk/batch_interpreter.cpp
  zk/dosbox_launch.cpp
  zk/start_batch.cpp
  zk/terminal_window.cpp
  zk/zk_main.cpp
)
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|termios|signal|dlfcn|fcntl|dirent|pwd|poll|spawn|glob)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/[a-z_]+\.h|filesystem|csignal)>'
status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  allowed=0
  for f in "${not_yet_moved[@]}"; do [ "$file" = "$f" ] && allowed=1; done
  if [ $allowed = 0 ]; then
    echo "host header outside platform/: $hit (add a routine to platform/ and call it)"
    status=1
  fi
done < <(grep -rEn --include='*.cpp' --include='*.h' "$pattern" \
           menu screen dialogs lists overlay_services desktop archive installer zk tools | sort)
for f in "${not_yet_moved[@]}"; do
  if ! grep -qE "$pattern" "$f" 2>/dev/null; then
    echo "$f no longer includes a host header: take it off the list in $0"
    status=1
  fi
done
[ $status = 0 ] && echo "host headers: none outside platform/ but the ${#not_yet_moved[@]} files listed"
exit $status
