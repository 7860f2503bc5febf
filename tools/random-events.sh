#!/bin/sh
# Runs the random-event driver against the real main window for the given
# time, with a new seed for each run, and keeps what it finds.
#
#     tools/random-events.sh SECONDS [BUILD_DIR [EVENTS_PER_SEED]]
#
# BUILD_DIR (default build) must hold a built kivora-random-events; a
# sanitizer build (build-asan) reports crashes it would not see otherwise.
# Each seed runs up to EVENTS_PER_SEED events (default 20000); odd seeds put
# a palette search, a selection, error marks and the flight preview in place
# before each undo and redo they draw. When one
# fails, its sequence is shrunk and written to tests/data/randomevents/
# as SEED.txt, which the suite's tst_randomevents replays from then on.
# Exits non-zero when any seed failed. The total events and the seeds are
# printed at the end.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 SECONDS [BUILD_DIR [EVENTS_PER_SEED]]" >&2
    exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
per_seed=${3:-20000}
driver=$build/tests/randomevents/kivora-random-events
if [ ! -x "$driver" ]; then
    echo "no $driver: build it first (make build)" >&2
    exit 2
fi
regressions=$root/tests/data/randomevents
logs=$build/random-events
mkdir -p "$regressions" "$logs"
export QT_QPA_PLATFORM=offscreen
# Leaks are reported by the suite; here they would end every run at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

end=$(( $(date +%s) + seconds ))
failed=0
total=0
seeds=""
while [ "$(date +%s)" -lt "$end" ]; do
    left=$(( end - $(date +%s) ))
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    log=$logs/$seed.txt
    if "$driver" run --seed "$seed" --events "$per_seed" --seconds "$left" --log "$log" \
        2>"$logs/$seed.err"; then
        status=passed
    else
        status=FAILED
        failed=$(( failed + 1 ))
    fi
    played=$(grep -vc '^#' "$log" || true)
    total=$(( total + played ))
    seeds="$seeds $seed:$played"
    echo "seed $seed: $played events, $status"
    if [ "$status" = FAILED ]; then
        tail -n 20 "$logs/$seed.err" >&2
        echo "shrinking the sequence of seed $seed..." >&2
        if "$driver" minimize "$log" --out "$regressions/$seed.txt" 2>"$logs/$seed.min"; then
            echo "kept as tests/data/randomevents/$seed.txt" >&2
        else
            tail -n 5 "$logs/$seed.min" >&2
            echo "not shrunk; the whole sequence is in $log" >&2
        fi
    fi
done
echo "total: $total events, $failed failed seed(s); seeds:$seeds"
[ "$failed" -eq 0 ]
