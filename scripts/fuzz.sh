#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/fuzz_*.cpp) under AddressSanitizer and
# UndefinedBehaviorSanitizer, replays each target's committed seeds
# (fuzz/seeds/<target>/, the ctests fuzz_<target>_seeds), then fuzzes all
# targets side by side for SECONDS each (default 20); `fuzz.sh SECONDS NAME...`
# runs only the targets named. Exits non-zero when an
# input crashes a target or breaks one of its properties; the input is kept as
# build/fuzz/crash-<target>-* (replay: build/fuzz/fuzz/fuzz_<target> <file>).
# The corpora under build/fuzz/corpus/<target> grow from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
dir=${QW_FUZZ_DIR:-build/fuzz}
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQW_FUZZ=ON -DQW_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
shift $(( $# > 0 ? 1 : 0 ))
# Every target, or the ones named after SECONDS.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    targets+=("${t#fuzz_}")
  done
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'

echo "Replaying the fuzz seeds ..."
seeds_re=$(IFS='|'; echo "^fuzz_(${targets[*]})_seeds\$")
ctest --test-dir "$dir" -R "$seeds_re" --output-on-failure -j "$(nproc)"

# Seeds of a target: its folder, plus the year file's fixtures for that reader.
seed_files() {
  case "$1" in
    yearfile) ls wetsub/tests/data/*.WDT demo/*.WDT fuzz/seeds/*.txt fuzz/seeds/yearfile/* 2>/dev/null || true ;;
    *) ls fuzz/seeds/"$1"/* 2>/dev/null || true ;;
  esac
}

pids=()
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t
  mkdir -p "$corpus"
  for f in $(seed_files "$t"); do
    [ -f "$f" ] && cp -n "$f" "$corpus/seed-$(basename "$f")"
  done
  opts=(-max_total_time="$secs" -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/crash-$t-")
  [ -f "fuzz/$t.dict" ] && opts+=(-dict="fuzz/$t.dict")
  [ "$t" = yearfile ] && opts+=(-max_len=24000)
  "$dir/fuzz/fuzz_$t" "${opts[@]}" "$corpus" >"$dir/fuzz-$t.log" 2>&1 &
  pids+=($!)
done
echo "Fuzzing ${targets[*]} for ${secs} s each, side by side ..."

rc=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    echo "fuzz_$t FAILED:" >&2
    tail -n 60 "$dir/fuzz-$t.log" >&2
    rc=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz-$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/fuzz-$t.log")
  echo "fuzz_$t: ${runs:-?} runs, ${rate:-?} exec/s"
done
exit "$rc"
