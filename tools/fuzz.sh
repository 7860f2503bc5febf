#!/bin/sh
# Fuzzes the project reader and the clipboard paste with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer for the given time.
#
#     tools/fuzz.sh SECONDS [BUILD_DIR [EXTRA LIBFUZZER OPTIONS...]]
#
# Installs clang and its runtime if missing, configures BUILD_DIR (default
# build-fuzz) with KIVORA_FUZZ=ON, builds fuzz_project and runs it on the seeds
# with the format's dictionary. Exits non-zero when the fuzzer reports a crash,
# a hang, a leak or a sanitizer error; the input that caused it is copied into
# tests/data/fuzz-regressions/, where tst_fuzzregressions replays it.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 SECONDS [BUILD_DIR [LIBFUZZER OPTIONS...]]" >&2
    exit 2
fi
seconds=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
if [ $# -ge 1 ]; then
    build=$1
    shift
fi
jobs=${KIVORA_FUZZ_BUILD_JOBS:-2}

"$root/tools/install-deps.sh" clang libclang-rt-14-dev cmake make qtbase5-dev \
    libqt5serialport5-dev qttools5-dev qttools5-dev-tools fonts-liberation

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DKIVORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_project

corpus=$build/fuzz-corpus
# A folder of this run's own: what it holds was found by this run.
artifacts=$build/fuzz-artifacts/$(date +%Y%m%d-%H%M%S)
regressions=$root/tests/data/fuzz-regressions
mkdir -p "$corpus" "$artifacts" "$regressions"
# A second run at once needs a log of its own (KIVORA_FUZZ_LOG).
log=${KIVORA_FUZZ_LOG:-$build/fuzz.log}

# The first folder collects what the fuzzer finds; the others are only read.
status=0
# A small quarantine and short allocation stacks keep the sanitizers' own
# bookkeeping from dominating each run; errors are still caught.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=8:malloc_context_size=10:max_malloc_fill_size=0} \
LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/fuzz/fuzz_project" \
    -max_total_time="$seconds" \
    -max_len=65536 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -dict="$root/fuzz/project.dict" \
    -artifact_prefix="$artifacts/" \
    "$@" \
    "$corpus" "$root/fuzz/seeds" "$root/tests/data/storage" \
    "$root/tests/data/storage/damaged" "$regressions" \
    >"$log" 2>&1 || status=$?

grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$log" || true

found=0
for artifact in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* \
    "$artifacts"/oom-* "$artifacts"/slow-unit-*; do
    [ -f "$artifact" ] || continue
    name=$(basename "$artifact")
    if [ ! -f "$regressions/$name" ]; then
        cp "$artifact" "$regressions/$name"
        echo "fuzz: kept $name in tests/data/fuzz-regressions/"
    fi
    found=1
done

if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz: the fuzzer reported a failure (exit $status); see $log" >&2
    grep -E "ERROR: |runtime error|SUMMARY" "$log" | head -20 >&2 || true
    exit 1
fi
echo "fuzz: no crash, hang, leak or sanitizer report in $seconds s"
