#!/usr/bin/env python3
"""Runs stl2gcode on one and on several threads and checks that the G-code files are byte for byte the same.

    check_threads.py STL2GCODE

Models: the bracket of bracket.scad at 40 segments a circle (needs openscad; left out without it) and a small torus of about
20,000 facets. Thread counts 2, 3 and 8 beside 1, each several-thread run twice. Exit status 0 when
every file equals the one-thread file, 1 otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
import make_models  # noqa: E402
from write_torus_stl import torus  # noqa: E402  (make_models puts bench/slicer on the path)


def slice_with(exe, stl, out, threads):
    run = subprocess.run([exe, stl, out, '--retract', '--threads', str(threads)], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError('stl2gcode --threads %d failed (%d): %s' % (threads, run.returncode, run.stderr[-1000:]))
    with open(out, 'rb') as f:
        return f.read()


def main(argv):
    exe = argv[0]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        models = []
        small_torus = os.path.join(tmp, 'torus.stl')
        torus(small_torus, 200, 50, 20.0, 6.0, 100.0, 100.0)
        models.append(small_torus)
        if shutil.which('openscad'):
            ascii_stl = os.path.join(tmp, 'bracket_ascii.stl')
            # 40 segments a circle instead of 240: the same part in a few seconds.
            subprocess.run(['openscad', '-D', '$fn=40', '-o', ascii_stl, os.path.join(HERE, '..', 'bracket.scad')], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            bracket = os.path.join(tmp, 'bracket.stl')
            make_models.write_centred(bracket, make_models.read_ascii_stl(ascii_stl), 200.0, 200.0)
            models.append(bracket)
        else:
            print('openscad not found: the bracket is left out')
        for stl in models:
            name = os.path.splitext(os.path.basename(stl))[0]
            one = slice_with(exe, stl, os.path.join(tmp, name + '-1.gcode'), 1)
            for threads in (2, 3, 8):
                for attempt in (1, 2):
                    many = slice_with(exe, stl, os.path.join(tmp, '%s-%d.gcode' % (name, threads)), threads)
                    same = many == one
                    print('%s: %d threads, run %d: %d bytes, %s' % (name, threads, attempt, len(many),
                                                                  'same' if same else 'DIFFERENT'))
                    if not same:
                        failures.append('%s on %d threads differs from one thread' % (name, threads))
        bad = subprocess.run([exe, small_torus, os.path.join(tmp, 'x.gcode'), '--threads', '0'],
                             capture_output=True, text=True)
        if bad.returncode != 2 or os.path.exists(os.path.join(tmp, 'x.gcode')):
            failures.append('--threads 0 was not refused with exit status 2')
    for f in failures:
        print('CHECK FAILED: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
