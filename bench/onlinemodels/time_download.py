#!/usr/bin/env python3
"""Downloads a 1,000,000-triangle binary STL (50 MB) that the stand-in of the online model service serves
on 127.0.0.1 into a part, through the "DownloadModel" command (TrevBuilder.OnlineModels.Download), and
compares it with the baseline: curl fetching the same file plus the STL import of it alone. Five runs each,
alternating:

    time_download.py [BUILD_DIR]

Prints the medians and "ratio ours / baseline: R" (the goal is at most 1.3)."""
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

RUNS = 5
TRIANGLES = 1000000
HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.join(HERE, '..', '..', 'app', 'onlinemodels', 'tests', 'scripts', 'model_service.py')


def write_stl(path):
    # A height field of 1000 x 500 squares, two triangles each.
    columns, rows = 1000, TRIANGLES // 2000
    with open(path, 'wb') as f:
        f.write(b'\0' * 80 + struct.pack('<I', TRIANGLES))
        facet = struct.Struct('<12fH')
        for j in range(rows):
            for i in range(columns):
                z = [((i + a) * 7 + (j + b) * 13) % 5 * 0.1 for a, b in ((0, 0), (1, 0), (1, 1), (0, 1))]
                p = [(i + a, j + b, z[k]) for k, (a, b) in enumerate(((0, 0), (1, 0), (1, 1), (0, 1)))]
                for t in ((p[0], p[1], p[2]), (p[0], p[2], p[3])):
                    f.write(facet.pack(0, 0, 1, *t[0], *t[1], *t[2], 0))


def timed(command):
    begin = time.perf_counter()
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    elapsed = time.perf_counter() - begin
    counts = [line[len(b'triangles='):] for line in out.splitlines() if line.startswith(b'triangles=')]
    return elapsed, counts[-1] if counts else out.strip()


def main(argv):
    build = argv[0] if argv else 'build'
    program = os.path.join(build, 'bin', 'TrevBuilder.OnlineModels.Download')
    with tempfile.TemporaryDirectory() as tmp:
        write_stl(os.path.join(tmp, 'big.stl'))
        config = os.path.join(tmp, 'config.json')
        with open(config, 'w') as f:
            json.dump({'routes': {
                'POST /Token': {'body': '{"access_token":"T","expires_in":60}'},
                'GET /api/models/1/files': {'body': '{"downloadModelUrl":"files/big.stl"}'},
                'GET /files/big.stl': {'file': 'big.stl'}}}, f)
        server = subprocess.Popen([sys.executable, STAND_IN, config, os.path.join(tmp, 'log'), tmp],
                                  stdout=subprocess.PIPE)
        try:
            port = int(server.stdout.readline())
            base = 'http://127.0.0.1:%d/' % port
            fetched = os.path.join(tmp, 'fetched.stl')
            times = {'ours': [], 'baseline': [], 'curl': []}
            for _ in range(RUNS):
                ours, count = timed([program, 'download', base, '1'])
                if count != str(TRIANGLES).encode():
                    raise SystemExit('the downloaded part has %s triangles' % count)
                times['ours'].append(ours)
                curl, _ = timed(['curl', '-s', '-o', fetched, base + 'files/big.stl'])
                imported, count = timed([program, 'import', fetched])
                if count != str(TRIANGLES).encode():
                    raise SystemExit('the imported part has %s triangles' % count)
                os.remove(fetched)
                times['curl'].append(curl)
                times['baseline'].append(curl + imported)
        finally:
            server.kill()
            server.wait()
    medians = {name: statistics.median(values) for name, values in times.items()}
    print('ours: %.3f s (median of %d)' % (medians['ours'], RUNS))
    print('curl: %.3f s, curl + import alone: %.3f s (medians of %d)' % (medians['curl'], medians['baseline'], RUNS))
    print('ratio ours / baseline: %.2f' % (medians['ours'] / medians['baseline']))


if __name__ == '__main__':
    main(sys.argv[1:])
