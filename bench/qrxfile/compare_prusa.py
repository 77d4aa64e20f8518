#!/usr/bin/env python3
"""Times QRX project saving and opening on the two tori of the STL-to-G-code benchmark, side by side.

Usage: compare_prusa.py <build folder> [runs]
Runs TrevSDK.AM.QRXFileIO.Bench (medians of the repetitions): saving and opening a QRX project of the
200,000- and 1,000,000-facet torus placed four times, against saving and reopening the same mesh as a SAX
project file (goal: at most 1.1 times). Then `prusa-slicer --export-3mf` of the same two STLs (wall clock,
median of the runs; the STL read is part of its time, so our STL read plus save is set beside it).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "triangles"))
from time_stl_read import write_torus  # noqa: E402


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    bench = os.path.join(build, "bin", "TrevSDK.AM.QRXFileIO.Bench")
    report = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_repetitions={runs}",
                             "--benchmark_min_time=0.1"], check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(report)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"].split("/min_time")[0]
            times.setdefault(name, []).append(b["real_time"] / 1000.0)
    median = {name: statistics.median(values) for name, values in times.items()}
    for name, value in sorted(median.items()):
        print(f"{name:28s} median {value:.3f} s")
    for which, label in (("0", "200k"), ("1", "1M")):
        for op, base in (("SaveQRX", "SaveProjectFile"), ("OpenQRX", "OpenProjectFile")):
            a, b = median.get(f"BM_{op}/{which}"), median.get(f"BM_{base}/{which}")
            if a and b:
                print(f"{label:5s} {op:8s} / {base:16s} = {a / b:.2f} (goal <= 1.10)")
    prusa = shutil.which("prusa-slicer")
    if prusa is None:
        print("prusa-slicer is not installed; no comparison")
        return
    with tempfile.TemporaryDirectory() as folder:
        for n, m, label in ((500, 200, "200k"), (1000, 500, "1M")):
            stl = os.path.join(folder, f"torus{label}.stl")
            write_torus(stl, n, m)
            walls = []
            for _ in range(runs):
                start = time.monotonic()
                subprocess.run([prusa, "--export-3mf", "-o", os.path.join(folder, "out.3mf"), stl], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                walls.append(time.monotonic() - start)
            ours = median.get(f"BM_ReadStlAndSaveQRX/{'0' if label == '200k' else '1'}")
            print(f"{label:5s} prusa-slicer --export-3mf median {statistics.median(walls):.3f} s"
                  + (f"; our STL read and QRX save {ours:.3f} s" if ours else ""))


if __name__ == "__main__":
    main()
