#!/usr/bin/env bash
# Slices the STL files that Debian packages ship (PrusaSlicer's bed models and samples, OpenCascade's
# samples, admesh's block, OpenSCAD's) and 12 that OpenSCAD exports from its examples, each with
#   stl2gcode FILE OUT --bed 400 400 400
# and prints one line per file: result, layers, filament, PrusaSlicer's layers beside ours, and admesh's
# report of the repaired mesh.
#
#   bench/e2e/real_stl.sh BUILD_DIR [WORK_DIR]
#
# Installs the packages that are missing through apt-get. Exit status 1 when a check fails (G-code that
# leaves the bed or holds a non-finite number, "Unknown error" in a message, a repaired mesh with
# backwards edges or degenerate facets).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: real_stl.sh BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/trev-real-stl}
mkdir -p "$work"

packages=(prusa-slicer occt-misc admesh openscad)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

list="$work/files.txt"
: > "$list"
for p in "${packages[@]}"; do
  dpkg -L "$p" | grep -i '\.stl$' | sort >> "$list"
done

# Twelve OpenSCAD examples exported once into the work folder, in name order of the Basics folder and on
# from the others, skipping those that give no solid.
examples=$(dpkg -L openscad | grep '/examples/.*\.scad$' | sort)
exported=0
for scad in $examples; do
  [ $exported -lt 12 ] || break
  stl="$work/scad-$(basename "$scad" .scad).stl"
  if [ ! -s "$stl" ]; then
    (cd "$(dirname "$scad")" && timeout 300 openscad -o "$stl" "$scad" >/dev/null 2>&1) || rm -f "$stl"
  fi
  if [ -s "$stl" ]; then
    echo "$stl" >> "$list"
    exported=$((exported + 1))
  fi
done

exec /usr/bin/python3 "$here/real_stl.py" "$build" "$work" "$list"
