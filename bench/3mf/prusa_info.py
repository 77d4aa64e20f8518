#!/usr/bin/env python3
"""PrusaSlicer reads the packages we write: for meshes of testdata/stl/, TrevSDK.AM.3mf.Bench writes an
XML package, `prusa-slicer --info` reads it and its facet count and volume are held against admesh's
figures of the source STL (Debian's prusa-slicer is installed when missing). The same is done for the
mesh exported moved by format3mf::Export and for a database of it written by Write3MF (a platform
package without slice stacks), both through TrevSDK.AM.QRXFileIO.3mfBench:

    prusa_info.py [BUILD_DIR]

Exits 1 when a count differs or a volume differs by more than 0.01 %."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STL = os.path.join(HERE, '..', '..', 'testdata', 'stl')
MESHES = ('cube_admesh_binary.stl', 'sphere_binary.stl', 'openscad_example004_binary.stl', 'two_shells.stl')


def figure(pattern, text):
    found = re.search(pattern, text)
    return float(found.group(1)) if found else None


def main(argv):
    build = argv[0] if argv else 'build'
    ours = os.path.join(build, 'bin', 'TrevSDK.AM.3mf.Bench')
    stacks = os.path.join(build, 'bin', 'TrevSDK.AM.QRXFileIO.3mfBench')
    if shutil.which('prusa-slicer') is None:
        subprocess.run(['apt-get', 'install', '-y', 'prusa-slicer'], check=True)
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in MESHES:
            stl = os.path.join(STL, name)
            package = os.path.join(tmp, name.replace('.stl', '.3mf'))
            admesh = subprocess.run(['admesh', stl], capture_output=True, text=True, errors='replace').stdout
            source = (figure(r'Number of facets\s*:\s*(\d+)', admesh), figure(r'Volume\s*:\s*([-\d.]+)', admesh))
            writers = [('mesh list', [ours, 'write', 'xml', stl, package])]
            if os.path.exists(stacks):
                writers += [('placed export', [stacks, 'export', stl, package]),
                            ('platform', [stacks, 'platformpackage', stl, package])]
            for kind, command in writers:
                subprocess.run(command, check=True, capture_output=True)
                info = subprocess.run(['prusa-slicer', '--info', package], capture_output=True, text=True,
                                      errors='replace').stdout
                theirs = (figure(r'number_of_facets = (\d+)', info), figure(r'volume = ([-\d.]+)', info))
                good = None not in theirs + source and theirs[0] == source[0] and \
                    abs(theirs[1] - source[1]) <= 1e-4 * abs(source[1])
                failed += not good
                print('%-32s %-13s prusa-slicer %s facets, %s mm3; admesh %s facets, %s mm3  %s' % (
                    name, kind, theirs[0], theirs[1], source[0], source[1], 'ok' if good else 'DIFFERS'))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
