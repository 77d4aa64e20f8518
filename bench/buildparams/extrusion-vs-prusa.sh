#!/bin/sh
# Holds the perimeter extrusion of our G-code settings against PrusaSlicer's over a table of layer
# heights, line widths, filaments and speeds. PrusaSlicer slices a generated 20 mm cube with the same
# layer height h, line width w, filament d and perimeter speed (classic perimeters, no cooling
# slowdown); above the first layer its perimeter moves must have F = 60 x speed and
# e/L = h(w - h(1 - pi/4)) / (pi d^2/4) within 1 %, and ours (the closed form w h / (pi d^2/4)) stand
# to it by w / (w - h(1 - pi/4)). Installs prusa-slicer when missing; run from the repository root
# after a build:  bench/buildparams/extrusion-vs-prusa.sh [build-dir]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
bench="$build/bin/TrevSDK.AM.BuildParameters.Bench"
bench_require_program "$bench" TrevSDK.AM.BuildParameters.Bench "$build"
command -v prusa-slicer >/dev/null 2>&1 || bench_apt_install prusa-slicer
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$(dirname "$0")/extrusion_vs_prusa.py" "$bench" "$work"
