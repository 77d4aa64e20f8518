#!/usr/bin/env python3
"""Times reading a binary STL of 998,000 facets: admesh against TrevSDK.Triangles.IO.Bench.

Usage: time_stl_read.py <build folder> [runs]
Writes the same torus as the benchmark into a temporary folder, times `admesh` on it (wall clock,
best of the runs), then runs the benchmark binary on the same file (standard storage) and prints both
and the ratio.
"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import time


def write_torus(path, n=1000, m=499):
    def vertex(i, j):
        u = 2.0 * math.pi * (i % n) / n
        v = 2.0 * math.pi * (j % m) / m
        return ((50.0 + 20.0 * math.cos(v)) * math.cos(u), (50.0 + 20.0 * math.cos(v)) * math.sin(u),
                20.0 * math.sin(v))

    grid = [[vertex(i, j) for j in range(m + 1)] for i in range(n + 1)]
    facet = struct.Struct("<12fH")
    with open(path, "wb") as out:
        out.write(b"binary torus for the read benchmark".ljust(80, b"\0"))
        out.write(struct.pack("<I", 2 * n * m))
        for i in range(n):
            for j in range(m):
                a, b, c, d = grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]
                out.write(facet.pack(0, 0, 0, *a, *b, *c, 0))
                out.write(facet.pack(0, 0, 0, *a, *c, *d, 0))


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    bench = os.path.join(build, "bin", "TrevSDK.Triangles.IO.Bench")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "torus.stl")
        write_torus(path)
        admesh = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(["admesh", path], check=True, stdout=subprocess.DEVNULL)
            admesh.append(time.perf_counter() - start)
        env = dict(os.environ, TREV_STL_BENCH_FILE=path)
        report = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_repetitions={runs}",
                                 "--benchmark_filter=/storage:0/"],
                                check=True, env=env, capture_output=True, text=True).stdout
        ours = [b["real_time"] / 1000.0 for b in json.loads(report)["benchmarks"]
                if b.get("run_type") == "iteration"]
    print(f"admesh: best {min(admesh):.3f} s, all {' '.join(f'{t:.3f}' for t in admesh)}")
    print(f"ours:   best {min(ours):.3f} s, all {' '.join(f'{t:.3f}' for t in ours)}")
    print(f"ratio ours / admesh: {min(ours) / min(admesh):.2f}")


if __name__ == "__main__":
    main()
