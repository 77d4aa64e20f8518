#!/bin/sh
# Times TrevBuilder's first frame with a 200,000-facet torus named on its command line (its 3 s splash taken
# off) against `prusa-slicer torus.stl`, both on one private Xvfb, in turns, by polling screenshots
# (first_frame_vs_prusa.py). Installs prusa-slicer, Xvfb, ImageMagick and python3-pil when missing; run
# from the repository root after building TrevBuilder:
#   bench/app/first-frame-vs-prusa.sh [build-dir] [runs]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
runs="${2:-3}"
program="$build/bin/TrevBuilder"
bench_require_program "$program" TrevBuilder "$build"
missing=""
command -v prusa-slicer >/dev/null 2>&1 || missing="$missing prusa-slicer"
command -v Xvfb >/dev/null 2>&1 || missing="$missing xvfb"
command -v import >/dev/null 2>&1 || missing="$missing imagemagick"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || missing="$missing python3-pil"
# shellcheck disable=SC2086
bench_apt_install $missing
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$(dirname "$0")/first_frame_vs_prusa.py" "$(realpath "$program")" "$work" --runs "$runs"
