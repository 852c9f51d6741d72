#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not installed yet.
set -u
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "Not running as root: install these packages first, then run make again:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -q >/dev/null; then
  echo "apt-get update failed (no network?). Install by hand: apt-get install ${missing[*]}" >&2
  exit 1
fi
if ! $SUDO apt-get install -y -q "${missing[@]}" >/dev/null; then
  echo "apt-get install failed. Install by hand: apt-get install ${missing[*]}" >&2
  exit 1
fi
