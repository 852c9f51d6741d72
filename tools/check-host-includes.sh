#!/usr/bin/env bash
# Host calls belong to platform/: product code elsewhere (the menu, the overlay, the desktop
# library, the archive engine, the installer, the start batch, the tools) includes no host header.
# Fails, naming the file and the header, for any that does. The list below names files that may
# still include one while their routines move into platform/: it is empty now and only shrinks
# (a listed file that includes none any more is to be taken off it).
# Usage: tools/check-host-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
not_yet_moved=()
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|termios|signal|dlfcn|fcntl|dirent|pwd|poll|spawn|glob)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/[a-z_]+\.h|filesystem|csignal)>'
status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  allowed=0
  for f in ${not_yet_moved[@]+"${not_yet_moved[@]}"}; do [ "$file" = "$f" ] && allowed=1; done
  if [ $allowed = 0 ]; then
    echo "host header outside platform/: $hit (add a routine to platform/ and call it)"
    status=1
  fi
done < <(grep -rEn --include='*.cpp' --include='*.h' "$pattern" \
           menu screen dialogs lists overlay_services desktop archive installer zk tools | sort)
for f in ${not_yet_moved[@]+"${not_yet_moved[@]}"}; do
  if ! grep -qE "$pattern" "$f" 2>/dev/null; then
    echo "$f no longer includes a host header: take it off the list in $0"
    status=1
  fi
done
if [ $status = 0 ]; then
  if [ ${#not_yet_moved[@]} = 0 ]; then
    echo "host headers: none outside platform/"
  else
    echo "host headers: none outside platform/ but the ${#not_yet_moved[@]} files listed"
  fi
fi
exit $status
