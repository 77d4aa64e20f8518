#!/usr/bin/env python3
"""The 3MF benchmark: the STL-to-G-code comparison's torus of 1,000,000 facets (make_models.py's
torus1m.stl) written and read as a mesh list in XML and in binary form by TrevSDK.AM.3mf.Bench, and
read and written again by lib3mf-peer (Debian's lib3mf) from our XML package:

    run_bench.py [BUILD_DIR]

Each operation runs in a process of its own, best of three, so that its peak memory is its own.
Prints the times, the ratios the goals name and the peak memory."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'slicer'))
from write_torus_stl import torus  # noqa: E402

RUNS = 3


def run(command):
    best = None
    for _ in range(RUNS):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        figures = dict(zip(out.split()[::2], out.split()[1::2]))
        if best is None or float(figures.get('ms', figures.get('read_ms'))) < float(
                best.get('ms', best.get('read_ms'))):
            best = figures
    return best


def main(argv):
    build = argv[0] if argv else 'build'
    ours = os.path.join(build, 'bin', 'TrevSDK.AM.3mf.Bench')
    peer = os.path.join(build, 'bin', 'lib3mf-peer')
    with tempfile.TemporaryDirectory() as tmp:
        stl = os.path.join(tmp, 'torus1m.stl')
        # The parameters of make_models.py's torus1m.stl on its default 200 x 200 mm bed.
        torus(stl, 1000, 500, 30.0, 10.0, 100.0, 100.0)
        xml, binary = os.path.join(tmp, 'xml.3mf'), os.path.join(tmp, 'binary.3mf')
        wx = run([ours, 'write', 'xml', stl, xml])
        rx = run([ours, 'read', xml])
        wb = run([ours, 'write', 'binary', stl, binary])
        rb = run([ours, 'read', binary])
        print('facets %s' % rx['triangles'])
        print('ours   xml    write %8.1f ms (peak %7.1f MiB)  read %8.1f ms (peak %7.1f MiB)  %6.1f MiB' % (
            float(wx['ms']), int(wx['peak_kib']) / 1024, float(rx['ms']), int(rx['peak_kib']) / 1024,
            os.path.getsize(xml) / 2**20))
        print('ours   binary write %8.1f ms (peak %7.1f MiB)  read %8.1f ms (peak %7.1f MiB)  %6.1f MiB' % (
            float(wb['ms']), int(wb['peak_kib']) / 1024, float(rb['ms']), int(rb['peak_kib']) / 1024,
            os.path.getsize(binary) / 2**20))
        print('binary read / xml read %.3f (goal <= 0.3)' % (float(rb['ms']) / float(rx['ms'])))
        if os.path.exists(peer):
            lx = run([peer, 'time', xml, os.path.join(tmp, 'lib3mf.3mf')])
            print('lib3mf xml    write %8.1f ms  read %8.1f ms (peak of both %7.1f MiB)' % (
                float(lx['write_ms']), float(lx['read_ms']), int(lx['peak_kib']) / 1024))
            print('ours / lib3mf: write %.3f, read %.3f (goal <= 1)' % (
                float(wx['ms']) / float(lx['write_ms']), float(rx['ms']) / float(lx['read_ms'])))
        else:
            print('lib3mf-peer not built (lib3mf-dev missing): no comparison')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
