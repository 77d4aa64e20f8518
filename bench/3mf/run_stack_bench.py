#!/usr/bin/env python3
"""The 3MF slice-stack and platform benchmark:

    run_stack_bench.py [BUILD_DIR]

The STL-to-G-code bench's torus of 200,000 facets is sliced once at 0.2 mm (100 layers) and written and
read as a slice stack inline and in binary form by TrevSDK.AM.QRXFileIO.3mfBench; lib3mf-peer (Debian's
lib3mf) reads our inline package and writes the same polygons again. Then a platform of the two tori of
bench/qrxfile (4 instances each) is saved and opened as a 3MF package (XML and binary meshes) and as a QRX
project. Each operation runs in a process of its own, best of three. Prints the times and the ratios the
goals name."""
import os
import subprocess
import sys
import tempfile

RUNS = 3


def run(command, key):
    best = None
    for _ in range(RUNS):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()
        figures = dict(zip(out[::2], out[1::2]))
        if best is None or float(figures[key]) < float(best[key]):
            best = figures
    return best


def main(argv):
    build = argv[0] if argv else 'build'
    ours = os.path.join(build, 'bin', 'TrevSDK.AM.QRXFileIO.3mfBench')
    peer = os.path.join(build, 'bin', 'lib3mf-peer')
    with tempfile.TemporaryDirectory() as tmp:
        inline, binary = os.path.join(tmp, 'inline.3mf'), os.path.join(tmp, 'binary.3mf')
        wi = run([ours, 'writestack', 'inline', inline], 'ms')
        ri = run([ours, 'readstack', inline], 'ms')
        wb = run([ours, 'writestack', 'binary', binary], 'ms')
        rb = run([ours, 'readstack', binary], 'ms')
        print('slices %s' % ri['slices'])
        print('ours   inline write %7.1f ms  read %7.1f ms  %6.2f MiB' % (
            float(wi['ms']), float(ri['ms']), os.path.getsize(inline) / 2**20))
        print('ours   binary write %7.1f ms  read %7.1f ms  %6.2f MiB' % (
            float(wb['ms']), float(rb['ms']), os.path.getsize(binary) / 2**20))
        print('binary read / inline read %.3f (goal <= 0.5)' % (float(rb['ms']) / float(ri['ms'])))
        if os.path.exists(peer):
            lx = run([peer, 'time', inline, os.path.join(tmp, 'lib3mf.3mf')], 'read_ms')
            print('lib3mf inline write %7.1f ms  read %7.1f ms' % (float(lx['write_ms']), float(lx['read_ms'])))
            print('ours / lib3mf: write %.3f, read %.3f (goal <= 1)' % (
                float(wi['ms']) / float(lx['write_ms']), float(ri['ms']) / float(lx['read_ms'])))
        else:
            print('lib3mf-peer not built (lib3mf-dev missing): no comparison')
        forms = {}
        for form in ('3mf', '3mfbinary', 'qrx'):
            forms[form] = run([ours, 'platform', form, os.path.join(tmp, 'platform.' + form)], 'write_ms')
            print('platform %-9s save %7.1f ms  open %7.1f ms' % (
                form, float(forms[form]['write_ms']), float(forms[form]['read_ms'])))
        for form in ('3mf', '3mfbinary'):
            print('%s / qrx: save %.3f, open %.3f (goal <= 1.5)' % (
                form, float(forms[form]['write_ms']) / float(forms['qrx']['write_ms']),
                float(forms[form]['read_ms']) / float(forms['qrx']['read_ms'])))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
