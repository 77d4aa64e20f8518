#!/bin/sh
# Holds our slicer against Debian's slic3r (and openscad's projection cuts) on the same STL files:
# layer areas and contour counts, then the wall time and peak memory of STL import plus slicing.
# Installs what it needs (slic3r, openscad, python3-shapely, GNU time); run from the repository root
# after a build:  bench/slicer/compare_slic3r.sh [build-dir] [--layers-only]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
need=""
command -v slic3r >/dev/null 2>&1 || need="$need slic3r"
command -v openscad >/dev/null 2>&1 || need="$need openscad"
[ -x /usr/bin/time ] || need="$need time"
/usr/bin/python3 -c 'import shapely' 2>/dev/null || need="$need python3-shapely"
# shellcheck disable=SC2086 # the list splits into package names
bench_apt_install $need
shift $(( $# > 0 ? 1 : 0 ))
exec /usr/bin/python3 "$(dirname "$0")/compare_slic3r.py" "$build" "$@"
