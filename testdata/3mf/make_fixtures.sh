#!/bin/sh
# Writes the PrusaSlicer packages of the 3MF read tests from two meshes of testdata/stl/ (Debian's
# prusa-slicer; run from anywhere): prusa_two.3mf holds both, turned by 30 degrees about z and
# centred on (100, 80); prusa_sphere.3mf the sphere turned by 45 degrees and centred on (50, 50).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
stl="$here/../stl"
prusa-slicer --export-3mf --merge --rotate 30 --center 100,80 --output "$here/prusa_two.3mf" \
    "$stl/cube_admesh_binary.stl" "$stl/openscad_example004_binary.stl" >/dev/null 2>&1
prusa-slicer --export-3mf --rotate 45 --center 50,50 --output "$here/prusa_sphere.3mf" \
    "$stl/sphere_binary.stl" >/dev/null 2>&1
