#!/bin/sh
# Holds the support-volume operator against PrusaSlicer's support generation on the same part: the
# difference between the wall times of `prusa-slicer --export-gcode` with and without
# `--support-material` (medians of interleaved rounds) beside the median time of our operator on the
# part's 250 layers. Both run pinned to one core. Installs prusa-slicer when missing; run from the
# repository root after a build:  bench/sliceprocessing/support-vs-prusa.sh [build-dir] [rounds] [core]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
rounds="${2:-5}"
core="${3:-2}"
bench="$build/bin/TrevSDK.AM.SupportVolume.Bench"
bench_require_program "$bench" TrevSDK.AM.SupportVolume.Bench "$build"
command -v prusa-slicer >/dev/null 2>&1 || bench_apt_install prusa-slicer
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" --write-stl="$work/part.stl"

# Wall time of one run in nanoseconds.
run() {
    start=$(date +%s%N)
    taskset -c "$core" prusa-slicer --export-gcode --layer-height 0.2 --first-layer-height 0.2 "$@" \
        -o "$work/out.gcode" "$work/part.stl" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
    end=$(date +%s%N)
    echo $((end - start))
}
: >"$work/with"
: >"$work/without"
i=0
while [ "$i" -lt "$rounds" ]; do
    run >>"$work/without"
    run --support-material >>"$work/with"
    i=$((i + 1))
done
taskset -c "$core" "$bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/ours.json"
/usr/bin/python3 - "$work" <<'PY'
import json, statistics, sys
w = sys.argv[1]
without = [float(x) / 1e9 for x in open(w + "/without")]
with_ = [float(x) / 1e9 for x in open(w + "/with")]
ours = [b["real_time"] for b in json.load(open(w + "/ours.json"))["benchmarks"] if b.get("aggregate_name") == "median"][0] / 1000.0
diff = statistics.median(with_) - statistics.median(without)
print("prusa-slicer without supports: median %.3f s of %s" % (statistics.median(without), ", ".join("%.3f" % x for x in without)))
print("prusa-slicer with supports:    median %.3f s of %s" % (statistics.median(with_), ", ".join("%.3f" % x for x in with_)))
print("difference (support generation): %.3f s" % diff)
print("support-volume operator:         %.3f s (median)" % ours)
print("ratio ours / difference:         %.2f" % (ours / diff if diff > 0 else float("inf")))
PY
