#!/bin/sh
# Holds the voxel autoplacement with the application's settings against PrusaSlicer's arrange on the
# same seeded boxes (20, 50 and 100 on a 250 x 210 mm platform, 5 mm apart): wall and processor time,
# peak memory, parts placed and the bounding rectangle. Installs what it needs (prusa-slicer, python3,
# util-linux for taskset); run from the repository root after building TrevSDK.AM.Nesting.VoxelBench:
#   bench/nesting/compare_voxel_peers.sh [build-dir]
set -eu
. "$(dirname "$0")/../common/install.sh"
build="${1:-build}"
bench_require_program "$build/bin/TrevSDK.AM.Nesting.VoxelBench" TrevSDK.AM.Nesting.VoxelBench "$build"
need=""
command -v prusa-slicer >/dev/null 2>&1 || need="$need prusa-slicer"
command -v taskset >/dev/null 2>&1 || need="$need util-linux"
[ -x /usr/bin/python3 ] || need="$need python3"
# shellcheck disable=SC2086 # the list splits into package names
bench_apt_install $need
exec /usr/bin/python3 "$(dirname "$0")/compare_voxel_peers.py" "$build"
