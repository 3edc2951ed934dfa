#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS seconds,
# starting from its corpus in fuzz/corpus/<name>/. New inputs go to
# $FUZZ_DIR/corpus/<name>/, crashes to $FUZZ_DIR/artifacts/; the logs stay
# in $FUZZ_DIR/logs/. Exits non-zero when any target failed.
#
#   fuzz/run.sh [name ...]          every target, or the ones named
#   FUZZ_SECONDS=600 fuzz/run.sh image_decode
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc)}

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B "$FUZZ_DIR" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_FUZZ=ON -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF >/dev/null
build_targets=()
for name in "${targets[@]}"; do build_targets+=("tavrel_fuzz_$name"); done
cmake --build "$FUZZ_DIR" -j "$JOBS" --target "${build_targets[@]}"

mkdir -p "$FUZZ_DIR/artifacts" "$FUZZ_DIR/logs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The targets' scratch files are synced on every write: keep them in memory.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan-suppressions.txt}

failed=()
for name in "${targets[@]}"; do
  mkdir -p "$FUZZ_DIR/corpus/$name" "fuzz/corpus/$name"
  log="$FUZZ_DIR/logs/$name.log"
  status=0
  # The text decoders warn on stderr about every stray byte, as they
  # should in a game; here that is gigabytes of log and a tenth of the
  # speed. libFuzzer keeps its own and the sanitizers' reports on a copy
  # of stderr, so closing it hides only the warnings.
  quiet=()
  [[ $name == text_decode ]] && quiet=(-close_fd_mask=2)
  "$FUZZ_DIR/fuzz/tavrel_fuzz_$name" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=60 \
    "${quiet[@]}" -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/artifacts/$name-" \
    "$FUZZ_DIR/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  if [[ $status -eq 0 ]]; then
    echo "fuzz: $name: ${FUZZ_SECONDS}s, $runs executions, no failure"
  else
    echo "fuzz: $name: FAILED (status $status), see $log and $FUZZ_DIR/artifacts/"
    failed+=("$name")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
