#!/usr/bin/env bash
# Fuzzes the year-file reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for SECONDS (default 20). Exits non-zero when an
# input crashes it or breaks one of its properties; the input is kept as
# build/fuzz/crash-* (replay: build/fuzz/fuzz/fuzz_yearfile build/fuzz/crash-...).
# The corpus under build/fuzz/corpus grows from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQW_FUZZ=ON -DQW_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target fuzz_yearfile
corpus=$dir/corpus/yearfile
mkdir -p "$corpus"
# Seeds: the hand-made fixture, the demo archive and a few odd files.
for f in wetsub/tests/data/*.WDT demo/*.WDT fuzz/seeds/*; do
  [ -f "$f" ] && cp -n "$f" "$corpus/seed-$(basename "$f")"
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "Fuzzing the year-file reader for ${secs} s ..."
"$dir/fuzz/fuzz_yearfile" -max_total_time="$secs" -max_len=24000 -timeout=10 -print_final_stats=1 \
  -dict=fuzz/yearfile.dict -artifact_prefix="$dir/crash-" "$corpus" 2>"$dir/fuzz.log" || {
  rc=$?
  tail -n 60 "$dir/fuzz.log" >&2
  exit "$rc"
}
grep -E '^stat::number_of_executed_units|^Done' "$dir/fuzz.log" || true
