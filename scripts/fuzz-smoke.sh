#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang and runs each one briefly from its
# seed corpus: FUZZ_SECONDS each (default 20). A crash, leak or sanitizer report
# fails the run and leaves the input as build/fuzz/crash-*. New inputs found along
# the way go to a scratch folder, not into the repository's corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-20}
jobs=${JOBS:-$(nproc)}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DRL_FUZZ=ON -DRL_BUILD_TESTS=OFF -DRL_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target rl_fuzz -j "$jobs"
for t in json script store xml config; do
  scratch=$(mktemp -d)
  log=build/fuzz/fuzz_$t.log
  if ! build/fuzz/fuzz/fuzz_$t -max_total_time="$secs" -max_len=32768 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/ "$scratch" "fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    rm -rf "$scratch"
    echo "fuzz_$t: FAILED (input saved under build/fuzz/)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$t: ${runs:-?} inputs in ${secs} s, no fault"
  rm -rf "$scratch"
done
