#!/usr/bin/env bash
# Runs a libFuzzer target for a number of seconds, seeded from the ZIP fixture folders that exist
# and from any further seed folders given.
# Usage: tools/fuzz-smoke.sh FUZZER SECONDS FIXTURES_DIR [SEED_DIR...]
set -euo pipefail
fuzzer=$1 seconds=$2 fixtures=$3
shift 3
seeds=()
for dir in "$fixtures/zip-generated" "$fixtures/zip-legacy" "$@"; do
  if [ -d "$dir" ]; then seeds+=("$dir"); else echo "fuzz-smoke: no seeds from $dir (not there)"; fi
done
corpus=$(mktemp -d)
artifacts=$(mktemp -d)
trap 'rm -rf "$corpus" "$artifacts"' EXIT
echo "fuzz-smoke: $fuzzer for $seconds s"
if ! "$fuzzer" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" 2>"$artifacts/log"; then
  tail -n 60 "$artifacts/log" >&2
  for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] && { echo "fuzz-smoke: input that failed ($f), as hex:" >&2; od -An -tx1 "$f" | head -n 40 >&2; }
  done
  exit 1
fi
grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE" "$artifacts/log" || true
