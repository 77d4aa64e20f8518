#!/bin/sh
# Runs the subnesting benchmark cases on one core and on all cores.
# Usage: bench/nesting/run_subnest_bench.sh [build folder] [VirazEziru3D ramSize MiB]
set -e
bin="${1:-build}/bin/TrevSDK.AM.Nesting.SubnestBench"
ram="${2:-64}"
for c in box sphere viraz; do
  echo "== $c, one core"; taskset -c 0 "$bin" "$c" "$ram"
  echo "== $c, all cores"; "$bin" "$c" "$ram"
done
