#!/bin/sh
# Checks our CityHash64 against ClickHouse's CityHash 1.0.2 (Debian's clickhouse-common, whose library
# exports it; about 80 MB, so it is installed here and not by scripts/setup). Prints the reference rows
# that rendering/utilities/tests/CityHashReference.inc keeps and fails on any mismatch.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/../common/install.sh"

library=/usr/lib/x86_64-linux-gnu/libclickhouse.so.18.16
[ -e "$library" ] || bench_apt_install clickhouse-common
[ -e "$library" ] || { echo "clickhouse-common did not bring $library" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/compare" "$here/compare.cpp" "$root/rendering/utilities/src/CityHash64.cpp" \
    -I"$root/rendering/utilities/src" -I"$root/rendering/utilities/tests" "$library"
"$work/compare"
