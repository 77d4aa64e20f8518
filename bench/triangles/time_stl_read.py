#!/usr/bin/env python3
"""Times reading binary STL tori of 1, 3, 4 and 10 million facets: admesh against TrevSDK.Triangles.IO.Bench.

Usage: time_stl_read.py <build folder> [rounds] [million facets ...]
Writes each torus into a temporary folder, then runs `admesh` and the benchmark binary (standard storage)
on it by turns, once each per round, so that both see the same load of the machine; our read is timed
once per process, on fresh memory as admesh's is. Prints best and median wall-clock time of each, their
ratio, the peak memory (maximum resident set) of each process, the ratio of every size's median to that
of the smallest size, and the median of reads repeated in one process (later ones reuse its memory). At every size it also checks that admesh
and our mesh agree on facets, extents, volume and open edges, and exits with 1 when they do not.
"""
import json
import re
import math
import os
import resource
import statistics
import struct
import subprocess
import sys
import tempfile
import time

# Grid sizes n x m of the tori: 2 x n x m facets.
GRIDS = {1: (1000, 499), 3: (1732, 866), 4: (2000, 1000), 10: (2500, 2000)}


def write_torus(path, n, m):
    ring = []
    for j in range(m + 1):
        v = 2.0 * math.pi * (j % m) / m
        ring.append((50.0 + 20.0 * math.cos(v), 20.0 * math.sin(v)))
    facet = struct.Struct("<12fH")
    pack = facet.pack
    with open(path, "wb") as out:
        out.write(b"binary torus for the read benchmark".ljust(80, b"\0"))
        out.write(struct.pack("<I", 2 * n * m))
        for i in range(n):
            u0 = 2.0 * math.pi * (i % n) / n
            u1 = 2.0 * math.pi * ((i + 1) % n) / n
            c0, s0, c1, s1 = math.cos(u0), math.sin(u0), math.cos(u1), math.sin(u1)
            row = []
            for j in range(m):
                (r0, z0), (r1, z1) = ring[j], ring[j + 1]
                a = (r0 * c0, r0 * s0, z0)
                b = (r0 * c1, r0 * s1, z0)
                c = (r1 * c1, r1 * s1, z1)
                d = (r1 * c0, r1 * s0, z1)
                row.append(pack(0, 0, 0, *a, *b, *c, 0))
                row.append(pack(0, 0, 0, *a, *c, *d, 0))
            out.write(b"".join(row))


def timed(command, env=None):
    """Runs a command; returns (wall seconds, peak resident kB, stdout)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} failed")
    return seconds, usage.ru_maxrss, out


def admesh_figures(text):
    """Facets, extents, volume and open edges (the Original column) from admesh's report."""
    number = r"(-?[0-9.]+)"
    figures = {"facets": int(re.search(r"Number of facets\s*:\s*(\d+)", text).group(1)),
               "volume": float(re.search(r"Volume\s*:\s*" + number, text).group(1))}
    for axis in "XYZ":
        found = re.search(rf"Min {axis} =\s*{number}, Max {axis} =\s*{number}", text)
        figures["min_" + axis.lower()] = float(found.group(1))
        figures["max_" + axis.lower()] = float(found.group(2))
    open_edges = 0
    for k, word in ((1, "edge "), (2, "edges"), (3, "edges")):
        open_edges += k * int(re.search(rf"Facets with {k} disconnected {word}\s*:\s*(\d+)", text).group(1))
    figures["open_edges"] = open_edges
    return figures


def disagreements(theirs, ours):
    """What our figures say differently from admesh's; extents are rounded to our 0.1 um grid."""
    wrong = []
    if int(ours["facets"]) != theirs["facets"]:
        wrong.append(f"facets {int(ours['facets'])} != {theirs['facets']}")
    if int(ours["open_edges"]) != theirs["open_edges"]:
        wrong.append(f"open edges {int(ours['open_edges'])} != {theirs['open_edges']}")
    for key in ("min_x", "min_y", "min_z", "max_x", "max_y", "max_z"):
        if abs(ours[key] - theirs[key]) > 1e-4:
            wrong.append(f"{key} {ours[key]} != {theirs[key]}")
    # admesh sums the volume in single precision, so its figure drifts as the facets add up (0.6% at 10
    # million facets of the torus, whose exact volume our double sum meets within 0.001%).
    if abs(ours["volume"] - theirs["volume"]) > 1e-2 * max(1.0, abs(theirs["volume"])):
        wrong.append(f"volume {ours['volume']} != {theirs['volume']}")
    return wrong


def our_read(bench, env):
    """Seconds per read of one benchmark process, its peak resident kB and its figures."""
    _, kb, report = timed([bench, "--benchmark_format=json", "--benchmark_filter=/storage:0/"], env)
    runs = [b for b in json.loads(report)["benchmarks"] if b.get("run_type") == "iteration"]
    return [b["real_time"] / 1000.0 for b in runs], kb, runs[-1]


def measure(bench, path, rounds):
    """Per round admesh, then one read of ours in a process of its own (fresh memory, as admesh has);
    after the rounds one process of repeated reads, whose later reads reuse the memory given back."""
    admesh, ours, admesh_kb, ours_kb = [], [], 0, 0
    once = dict(os.environ, TREV_STL_BENCH_FILE=path, TREV_STL_BENCH_ONCE="1")
    theirs = figures = None
    for _ in range(rounds):
        seconds, kb, text = timed(["admesh", path])
        admesh.append(seconds)
        admesh_kb = max(admesh_kb, kb)
        theirs = admesh_figures(text)
        times, kb, figures = our_read(bench, once)
        ours += times
        ours_kb = max(ours_kb, kb)
    repeated, _, _ = our_read(bench, dict(os.environ, TREV_STL_BENCH_FILE=path))
    return admesh, ours, admesh_kb, ours_kb, repeated, disagreements(theirs, figures)


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sizes = [int(s) for s in sys.argv[3:]] or [1, 3, 4, 10]
    bench = os.path.join(build, "bin", "TrevSDK.Triangles.IO.Bench")
    rows = []
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for size in sizes:
            path = os.path.join(folder, f"torus{size}.stl")
            write_torus(path, *GRIDS[size])
            admesh, ours, admesh_kb, ours_kb, repeated, wrong = measure(bench, path, rounds)
            os.remove(path)
            rows.append((size, admesh, ours, admesh_kb, ours_kb, repeated))
            failures += [f"{size}M: {w}" for w in wrong]
    print(f"{'facets':>8} {'admesh best/median s':>21} {'ours best/median s':>19} {'ratio':>6} "
          f"{'admesh MiB':>10} {'ours MiB':>9} {'ours x smallest':>15} {'ours repeated s':>15}")
    base = statistics.median(rows[0][2])
    for size, admesh, ours, admesh_kb, ours_kb, repeated in rows:
        print(f"{size:>7}M {min(admesh):>10.3f}/{statistics.median(admesh):<10.3f} "
              f"{min(ours):>9.3f}/{statistics.median(ours):<9.3f} "
              f"{statistics.median(ours) / statistics.median(admesh):>6.2f} "
              f"{admesh_kb / 1024:>10.0f} {ours_kb / 1024:>9.0f} {statistics.median(ours) / base:>15.2f} "
              f"{statistics.median(repeated):>15.3f}")
    # Our read takes its threads from the thread settings (no limit in the benchmark), capped by the
    # cores the process may run on; admesh runs on one.
    print(f"ours on up to {len(os.sched_getaffinity(0))} threads (the cores this run may use), admesh on one")
    print("admesh and ours agree on facets, extents, volume and open edges" if not failures
          else "disagreements with admesh:\n  " + "\n  ".join(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
