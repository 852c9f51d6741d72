#!/usr/bin/env bash
# Runs every libFuzzer target for a few seconds each, seeded where seeds exist and from its own
# corpus in the source tree (fuzz/<folder>/corpus/<target>/: seeds no data file gives, and every
# input that once failed, all run first). What a run finds new goes to a scratch corpus that is
# thrown away.
# Usage: tools/fuzz-smoke.sh BUILD_DIR SECONDS FIXTURES_DIR [TARGET...]
#   TARGET: a target's name (fuzz_settings) to run only some of them.
set -euo pipefail
build=$1 seconds=$2 fixtures=$3
shift 3
only=("$@")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage=$build/stage

# One line per target: its path under BUILD_DIR/fuzz, the largest input, then its seeds: a file or
# folder of the stage (stage:), of the source tree (source:) or of the shared fixtures (fixtures:).
targets=(
  "archive/fuzz_archive       70000 fixtures:zip-generated fixtures:zip-legacy"
  "readers/fuzz_menu_file     65536 stage:MENU.TXT"
  "readers/fuzz_settings       1024"
  "readers/fuzz_macro_lines   16384 stage:DEMO.MAC"
  "readers/fuzz_icon_file     20000 stage:ZK_COLOR.DEF stage:ZK_MONO.DEF"
  "readers/fuzz_help_file     40000 stage:ZK.HLP source:data/help/zk_help.txt"
  "readers/fuzz_program_ties  16384"
  "autoexec/fuzz_autoexec      4096 source:data/menu"
  "console/fuzz_console        4096"
  "batch/fuzz_batch            8192 source:data/menu"
  "desktop/fuzz_desktop_entry 16384 stage:iconara.desktop"
  "desktop/fuzz_icon_theme    16384"
  "desktop/fuzz_picture       70000"
  "display/fuzz_window_state   4096"
  "desktop/fuzz_user_dirs     16384"
  "dos/fuzz_alias_table        4096"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The targets make their own scratch folders (their drive C:) below TMPDIR.
export TMPDIR=$scratch
failed=0

run_one() {
  local path=$1 max_len=$2
  shift 2
  local name fuzzer corpus artifacts kept seed from rest
  name=$(basename "$path")
  fuzzer=$build/fuzz/$path
  corpus=$scratch/$name/corpus artifacts=$scratch/$name/artifacts
  mkdir -p "$corpus" "$artifacts"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz-smoke: $name is not built ($fuzzer)" >&2
    return 1
  fi
  local dirs=("$corpus")
  for seed in "$@"; do
    from=${seed%%:*} rest=${seed#*:}
    case $from in
      stage) seed=$stage/$rest ;;
      source) seed=$source_dir/$rest ;;
      fixtures) seed=$fixtures/$rest ;;
    esac
    if [ -d "$seed" ]; then dirs+=("$seed")
    elif [ -f "$seed" ]; then cp "$seed" "$corpus/"
    else echo "fuzz-smoke: $name: no seeds from $seed (not there)"; fi
  done
  kept=$source_dir/fuzz/$(dirname "$path")/corpus/$name
  [ -d "$kept" ] && dirs+=("$kept")
  echo "fuzz-smoke: $name for $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts/" "${dirs[@]}" 2>"$artifacts/log"; then
    report "$name" "$artifacts"
    return 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$artifacts/log" | sed "s/^/  /" || true
}

report() {
  local name=$1 artifacts=$2 f
  echo "fuzz-smoke: $name FAILED" >&2
  tail -n 60 "$artifacts/log" >&2
  for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$f" ] && { echo "fuzz-smoke: input that failed ($f), as hex:" >&2; od -An -tx1 "$f" | head -n 40 >&2; }
  done
  return 0
}

for line in "${targets[@]}"; do
  read -r -a fields <<<"$line"
  name=$(basename "${fields[0]}")
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $name " ]]; then continue; fi
  run_one "${fields[@]}" || failed=1
done
exit $failed
