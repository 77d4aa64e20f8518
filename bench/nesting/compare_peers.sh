#!/bin/sh
# Holds the bounding-box nester's fallback placement against PrusaSlicer's arrange and libnest2d on the
# same seeded boxes (20, 50 and 100 on a 250 x 210 mm platform): wall time, boxes on the platform and the
# bounding rectangle of the layout. Installs what it needs (prusa-slicer, libnest2d-dev with its clipper
# library, python3); run from the repository root after building TrevSDK.AM.Nesting.Bench:
#   bench/nesting/compare_peers.sh [build-dir]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
bench_require_program "$build/bin/TrevSDK.AM.Nesting.Bench" TrevSDK.AM.Nesting.Bench "$build"
need=""
command -v prusa-slicer >/dev/null 2>&1 || need="$need prusa-slicer"
[ -f /usr/include/libnest2d/libnest2d.hpp ] || need="$need libnest2d-dev"
[ -f /usr/include/polyclipping/clipper.hpp ] || need="$need libpolyclipping-dev"
command -v g++ >/dev/null 2>&1 || need="$need g++"
# shellcheck disable=SC2086 # the list splits into package names
bench_apt_install $need
peer="$build/bench-nesting-nest2d-peer"
g++ -std=c++17 -O2 -DLIBNEST2D_GEOMETRIES_clipper "$(dirname "$0")/nest2d_peer.cpp" -o "$peer" -lpolyclipping
exec /usr/bin/python3 "$(dirname "$0")/compare_peers.py" "$build" "$peer"
