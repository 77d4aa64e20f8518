#!/bin/sh
# Holds the build benchmark against prusa-slicer --export-gcode on the same torus STL (0.2 mm layers,
# 0.4 mm wires, 20 % infill, a skirt). Installs prusa-slicer when it is missing (Debian package).
# Usage: bench/fdmbuild/compare_prusa.sh BUILD_DIR
set -eu
build=${1:-build}
here=$(dirname "$0")
command -v prusa-slicer >/dev/null 2>&1 || sudo apt-get install -y prusa-slicer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$here/../slicer/write_torus_stl.py" "$tmp/torus.stl" 500 200
ours=$("$build/bin/TrevSDK.AM.Build.Bench" --benchmark_format=csv 2>/dev/null | awk -F, '/BM_ProcessAndExport/ {print $3}')
start=$(date +%s.%N)
xvfb-run -a prusa-slicer --export-gcode --layer-height 0.2 --first-layer-height 0.2 --fill-density 20% \
    --skirts 1 --output "$tmp/torus.gcode" "$tmp/torus.stl" >/dev/null 2>&1 || \
    prusa-slicer --export-gcode --layer-height 0.2 --first-layer-height 0.2 --fill-density 20% \
    --skirts 1 --output "$tmp/torus.gcode" "$tmp/torus.stl" >/dev/null
end=$(date +%s.%N)
peer=$(echo "($end - $start) * 1000" | bc -l)
echo "ours (process + export) ${ours} ms, prusa-slicer --export-gcode ${peer} ms, ratio $(echo "$ours / $peer" | bc -l)"
