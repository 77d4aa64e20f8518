#!/bin/sh
# Holds the post-processing against Debian's prusa-slicer: the skin layers of a 20 mm cube, then the wall
# time of our slicing plus post-processing of the 1,000,000-facet torus against prusa-slicer's whole
# G-code export of the same STL. Installs what it needs (prusa-slicer, GNU time); run from the repository
# root after a build:  bench/sliceprocessing/compare_prusa.sh [build-dir] [rounds]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
need=""
command -v prusa-slicer >/dev/null 2>&1 || need="$need prusa-slicer"
[ -x /usr/bin/time ] || need="$need time"
# shellcheck disable=SC2086 # the list splits into package names
bench_apt_install $need
shift $(( $# > 0 ? 1 : 0 ))
exec /usr/bin/python3 "$(dirname "$0")/compare_prusa.py" "$build" "$@"
