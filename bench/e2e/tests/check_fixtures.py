#!/usr/bin/env python3
"""Runs stl2gcode on small damaged meshes made here and checks that each gives sound G-code or a message
that names the part and the cause.

    check_fixtures.py STL2GCODE

Exit status 0 when every row holds, 1 when one fails.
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
FACES = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
         (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]


def box(x0, y0, z0, x1, y1, z1, flip=(), drop=()):
    c = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    out = []
    for i, (a, b, d) in enumerate(FACES):
        if i in drop:
            continue
        out.append((c[a], c[d], c[b]) if i in flip else (c[a], c[b], c[d]))
    return out


def write_stl(path, triangles):
    with open(path, 'wb') as f:
        f.write(b'fixture'.ljust(80, b' '))
        f.write(struct.pack('<I', len(triangles)))
        for t in triangles:
            f.write(struct.pack('<12fH', 0, 0, 0, *t[0], *t[1], *t[2], 0))


# name, triangles (None: an empty file), extra arguments, expected exit status, texts stderr must hold,
# layers of the G-code when it is written
ROWS = [
    ('plate', box(0, 0, 0, 30, 30, 0.1), [], 1,
     ['Part "plate" is 0.100 mm high, thinner than the first layer (0.200 mm)', 'No layers were detected'], None),
    ('flipped', box(0, 0, 0, 20, 20, 20, flip=(3,)), [], 0, ['repair: 1 facets flipped'], 100),
    # the slicer's contours do not depend on the facets' orientation
    ('flipped_unrepaired', box(0, 0, 0, 20, 20, 20, flip=(3,)), ['--no-repair'], 0, [], 100),
    # the slicer joins the two ends that the hole leaves in each layer's outline
    ('missing', box(0, 0, 0, 20, 20, 20, drop=(3,)), [], 0,
     ['Part "missing" stays open after repair: 3 open edges'], 100),
    # a whole wall missing leaves every layer's outline open
    ('open_wall', box(0, 0, 0, 20, 20, 20, drop=(4, 5)), [], 1,
     ['Part "open_wall" stays open after repair: 4 open edges',
      'Part "open_wall": layer 1 (z 0.000 to 0.200 mm) has an open contour; the mesh has 4 open edges',
      'Unexpected open contours after slicing.'], None),
    ('overlapping', box(0, 0, 0, 20, 20, 20) + box(10, 10, 0, 30, 30, 10), [], 0,
     ['analysis: 24 facets, 0 open edges'], 100),
    ('empty', None, [], 2, ['Part "empty": the file', 'is empty'], None),
    ('wide', box(0, 0, 0, 250, 20, 20), [], 1,
     ['Part "wide" spans x -25.000 to 225.000', 'the platform spans x 0.000 to 200.000',
      'Part "wide" is larger than the build volume: 250 mm wide, 50 mm more than the printer\'s 200 mm.'],
     None),
]


def main(argv):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, triangles, extra, status, texts, layers in ROWS:
            stl = os.path.join(tmp, name + '.stl')
            gcode = os.path.join(tmp, name + '.gcode')
            if triangles is None:
                open(stl, 'wb').close()
            else:
                write_stl(stl, triangles)
            run = subprocess.run([argv[0], stl, gcode] + extra, capture_output=True, text=True)
            print('%s: exit %d\n%s' % (name, run.returncode, run.stderr))
            if run.returncode != status:
                failures.append('%s: exit %d, %d expected' % (name, run.returncode, status))
            for text in texts:
                if text not in run.stderr:
                    failures.append('%s: "%s" missing from the messages' % (name, text))
            if 'Unknown error' in run.stderr:
                failures.append('%s: "Unknown error" reached the user' % name)
            if layers is None:
                if os.path.exists(gcode):
                    failures.append('%s: a G-code file was left behind' % name)
                continue
            with open(gcode) as f:
                stats = gcode_stats.measure(f, BED)
            if stats['nonfinite_numbers'] or stats['moves_outside_bed']:
                failures.append('%s: non-finite numbers or moves outside the bed' % name)
            if stats['layers'] != layers:
                failures.append('%s: %d layers, %d expected' % (name, stats['layers'], layers))
    for failure in failures:
        print('FAILED: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
