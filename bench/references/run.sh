#!/bin/sh
# The checks against CGAL and Printrun's printcore, kept out of the suite because they are slow to build
# and heavy to install: the reference test binaries (CTest label "references") and the benchmarks that
# time CGAL beside our code. Installs what it needs (libcgal-dev, libeigen3-dev for CGAL's plane and jet
# fitting, printcore), configures a build folder of its own with TREV_REFERENCE_CHECKS on, builds, runs
# the tests and then the benchmarks, and prints their results. Run from the repository root:
#   bench/references/run.sh [build-dir]        (default build-references)
# TREV_JOBS limits the build and the tests to that many jobs, as for scripts/build.
set -eu
. "$(dirname "$0")/../common/install.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build-references}"
jobs="${TREV_JOBS:-$(nproc)}"
need=""
[ -f /usr/include/CGAL/version.h ] || need="$need libcgal-dev"
[ -f /usr/include/eigen3/Eigen/Core ] || need="$need libeigen3-dev"
/usr/bin/python3 -c 'from printrun import printcore, gcoder' 2>/dev/null || need="$need printcore"
# shellcheck disable=SC2086 # the list splits into package names
bench_apt_install $need

TREV_BUILD_DIR="$build" TREV_JOBS="$jobs" \
  TREV_CMAKE_ARGS="-DTREV_REFERENCE_CHECKS=ON ${TREV_CMAKE_ARGS:-}" "$root/scripts/build" TrevReferenceTargets

echo "== reference tests"
status=0
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$build" -L references -j "$jobs" \
    --output-on-failure || status=1
else
  ctest --test-dir "$build" -L references -j "$jobs" --output-on-failure || status=1
fi

echo "== benchmarks beside CGAL"
bin="$build/bin"
"$bin/TrevSDK.Triangles.DataQueries.Bench" || status=1
"$bin/TrevSDK.Triangles.Data.Bench" --benchmark_filter='FlatFaceSearchBesideCgal' || status=1
"$bin/TrevSDK.Triangles.SurfaceAnalysis.Bench" \
  --benchmark_filter='^(SelfIntersections|CgalSelfIntersections|PointInside|CgalPointInside|CurvatureQuadric|CgalJetFitting)/' \
  || status=1
exit $status
