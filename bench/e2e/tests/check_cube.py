#!/usr/bin/env python3
"""Runs stl2gcode on a 20 mm cube and checks the G-code with gcode_stats.py and, with --gcoder, also
the filament length of Printrun's gcoder.

    check_cube.py STL2GCODE [--gcoder]

Exit status 0 when every check holds, 1 when one fails (with --gcoder also when gcoder cannot be
imported).
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
import gcode_stats  # noqa: E402

BED = (200.0, 200.0, 200.0)


def write_cube(path, size):
    c = [(x, y, z) for z in (0.0, size) for y in (0.0, size) for x in (0.0, size)]
    faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
             (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
    with open(path, 'wb') as f:
        f.write(b'cube'.ljust(80, b' '))
        f.write(struct.pack('<I', len(faces)))
        for a, b, d in faces:
            f.write(struct.pack('<12fH', 0, 0, 0, *c[a], *c[b], *c[d], 0))


def main(argv):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        stl = os.path.join(tmp, 'cube.stl')
        gcode = os.path.join(tmp, 'cube.gcode')
        write_cube(stl, 20.0)
        run = subprocess.run([argv[0], stl, gcode], capture_output=True, text=True)
        if run.returncode != 0:
            print('stl2gcode failed (%d): %s' % (run.returncode, run.stderr))
            return 1
        with open(gcode) as f:
            stats = gcode_stats.measure(f, BED)
        print(stats)
        if stats['nonfinite_numbers'] or stats['moves_outside_bed']:
            failures.append('non-finite numbers or moves outside the bed')
        if stats['layers'] != 100:
            failures.append('%d layers, 100 expected (20 mm in 0.2 mm layers)' % stats['layers'])
        lo, hi = stats['extrusion_extents']
        # Centred on the bed: the part from 90 to 110 in x and y, the skirt around it.
        if not (lo[0] < 90.0 and hi[0] > 110.0 and abs((lo[0] + hi[0]) / 2 - 100.0) < 1.0):
            failures.append('extruding x from %.3f to %.3f does not hold the centred cube' % (lo[0], hi[0]))
        if abs(hi[2] - 20.0) > 1e-3:
            failures.append('top extruding z %.4f, 20 expected' % hi[2])
        # The lowest extruding height is the first layer's.
        if abs(lo[2] - 0.2) > 1e-6:
            failures.append('first extruding z %.4f, 0.2 expected' % lo[2])
        if stats['filament_mm'] <= 0.0:
            failures.append('no filament')
        for failure in failures:
            print('FAILED: ' + failure)
        if failures:
            return 1
        if '--gcoder' not in argv[1:]:
            return 0
        try:
            from printrun import gcoder
        except ImportError:
            print('FAILED: python3 printrun.gcoder (Debian printcore) is not installed')
            return 1
        with open(gcode) as f:
            filament = gcoder.GCode(f).filament_length
        if abs(filament - stats['filament_peak_mm']) > 1e-3 * stats['filament_peak_mm']:
            print('FAILED: gcoder filament %.3f mm, gcode_stats %.3f mm' % (filament, stats['filament_peak_mm']))
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
