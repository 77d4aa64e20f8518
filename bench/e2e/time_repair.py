#!/usr/bin/env python3
"""What the import's analysis and repair cost in stl2gcode:

    time_repair.py BUILD_DIR [--runs 3] [--workdir DIR]

  - on the clean 1,000,000-facet torus of make_models.py the wall time of stl2gcode with and without
    --no-repair (goal: the repair adds at most 0.3x);
  - on OpenCascade's head.stl the time the repair adds to stl2gcode against admesh's own repair of the
    same file (goal: at most 2x).

Wall times are medians of the runs. Exit status 1 when a goal is missed.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_models  # noqa: E402

HEAD = '/usr/share/opencascade/data/stl/head.stl'


def wall(command, runs):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.monotonic() - start)
    return statistics.median(times)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--workdir', default=os.path.join(tempfile.gettempdir(), 'trev-time-repair'))
    args = parser.parse_args(argv)
    os.makedirs(args.workdir, exist_ok=True)
    make_models.main([args.workdir])
    stl2gcode = os.path.join(args.build, 'bin', 'stl2gcode')
    out = os.path.join(args.workdir, 'out.gcode')
    missed = False

    torus = os.path.join(args.workdir, 'torus1m.stl')
    plain = wall([stl2gcode, torus, out, '--no-repair'], args.runs)
    repaired = wall([stl2gcode, torus, out], args.runs)
    ratio = (repaired - plain) / plain
    print('torus1m: %.2f s without repair, %.2f s with it: +%.2fx (goal <= 0.3x) %s' %
          (plain, repaired, ratio, 'met' if ratio <= 0.3 else 'missed'))
    missed = missed or ratio > 0.3

    if os.path.exists(HEAD):
        bed = ['--bed', '400', '400', '400']
        plain = wall([stl2gcode, HEAD, out, '--no-repair'] + bed, args.runs)
        repaired = wall([stl2gcode, HEAD, out] + bed, args.runs)
        fixed = os.path.join(args.workdir, 'head-admesh.stl')
        admesh = wall(['admesh', '-b', fixed, HEAD], args.runs)
        ratio = (repaired - plain) / admesh
        print('head.stl: repair adds %.2f s to stl2gcode (%.2f s against %.2f s); admesh repairs in %.2f s: '
              '%.2fx (goal <= 2x) %s' % (repaired - plain, repaired, plain, admesh, ratio,
                                          'met' if ratio <= 2 else 'missed'))
        missed = missed or ratio > 2
    else:
        print('head.stl: %s is missing (Debian package occt-misc)' % HEAD)
    return 1 if missed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
