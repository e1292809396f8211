#!/usr/bin/env bash
# Runs every *_fuzz program built in BUILD_DIR for SECONDS each, starting from the seed corpus
# kept beside its source (corpus/<program>/), copied to a scratch folder so the repository stays as it is.
set -euo pipefail
build_dir=$1
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t programs < <(find "$build_dir" -type f -name '*_fuzz' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no fuzz programs built"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for program in "${programs[@]}"; do
  name=$(basename "$program")
  work="$scratch/$name"
  mkdir -p "$work"
  seeds=$(find "$root/core" "$root/apps" -type d -path "*/corpus/$name" 2>/dev/null | head -n 1)
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  echo "fuzzing $name for ${seconds}s"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$work" 2>"$scratch/$name.log" || {
      tail -n 60 "$scratch/$name.log"
      echo "fuzzer $name found a failure"
      exit 1
    }
  grep -E 'stat::number_of_executed_units|Done' "$scratch/$name.log" | tail -n 2
done
