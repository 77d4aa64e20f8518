#!/usr/bin/env python3
"""Downloads a 256 MiB file that python3's http.server serves on 127.0.0.1, once through the
network service (TrevApp.FrameworkQt.Download) and once with curl, alternating, five times each:

    time_download.py [BUILD_DIR]

Prints the median times and "ratio ours / curl: R"."""
import filecmp
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
SIZE = 256 * 1024 * 1024


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def wait_for(port):
    for _ in range(200):
        try:
            socket.create_connection(('127.0.0.1', port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise SystemExit('http.server did not start')


def timed(command):
    begin = time.perf_counter()
    subprocess.run(command, check=True)
    return time.perf_counter() - begin


def main(argv):
    build = argv[0] if argv else 'build'
    ours = os.path.join(build, 'bin', 'TrevApp.FrameworkQt.Download')
    with tempfile.TemporaryDirectory() as tmp:
        served = os.path.join(tmp, 'served')
        os.mkdir(served)
        source = os.path.join(served, 'big.bin')
        with open(source, 'wb') as f:
            block = os.urandom(1024 * 1024)
            for _ in range(SIZE // len(block)):
                f.write(block)
        port = free_port()
        server = subprocess.Popen([sys.executable, '-m', 'http.server', '--bind', '127.0.0.1',
                                   '--directory', served, str(port)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(port)
            url = 'http://127.0.0.1:%d/big.bin' % port
            target = os.path.join(tmp, 'out.bin')
            times = {'ours': [], 'curl': []}
            for _ in range(RUNS):
                times['ours'].append(timed([ours, url, target]))
                if not filecmp.cmp(source, target, shallow=False):
                    raise SystemExit('our download differs from the served file')
                os.remove(target)
                times['curl'].append(timed(['curl', '-s', '-o', target, url]))
                os.remove(target)
        finally:
            server.kill()
            server.wait()
    ours_median = statistics.median(times['ours'])
    curl_median = statistics.median(times['curl'])
    print('ours: %.3f s (median of %d)' % (ours_median, RUNS))
    print('curl: %.3f s (median of %d)' % (curl_median, RUNS))
    print('ratio ours / curl: %.2f' % (ours_median / curl_median))


if __name__ == '__main__':
    main(sys.argv[1:])
