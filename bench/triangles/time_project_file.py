#!/usr/bin/env python3
"""Times the project file on a binary STL of 998,000 facets, side by side in one run.

Usage: time_project_file.py <build folder> [runs] [--install]
Writes the torus of the mesh benchmarks into a temporary folder and runs
TrevSDK.Triangles.IO.ProjectBench on it (medians of the repetitions): reopening the archive-form
project against reading the binary STL, and our STL read plus project save against
`prusa-slicer --export-3mf` on the same STL (wall clock, median of the runs). prusa-slicer is a heavy
tool that the suite does not install; with --install this script installs Debian's package first.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_stl_read import write_torus  # noqa: E402


def prusa_slicer(install):
    if shutil.which("prusa-slicer") is None and install:
        subprocess.run(["sudo", "-n", "apt-get", "install", "-y", "-q", "prusa-slicer"] if os.geteuid() != 0
                       else ["apt-get", "install", "-y", "-q", "prusa-slicer"], check=False)
    return shutil.which("prusa-slicer")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    install = "--install" in sys.argv
    build = args[0]
    runs = int(args[1]) if len(args) > 1 else 5
    bench = os.path.join(build, "bin", "TrevSDK.Triangles.IO.ProjectBench")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "torus.stl")
        write_torus(path)
        env = dict(os.environ, TREV_STL_BENCH_FILE=path)
        report = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_repetitions={runs}",
                                 "--benchmark_min_time=0.1"],
                                check=True, env=env, capture_output=True, text=True).stdout
        times = {}
        for b in json.loads(report)["benchmarks"]:
            if b.get("run_type") == "iteration":
                times.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"] / 1000.0)
        median = {name: statistics.median(values) for name, values in times.items()}
        for name, value in median.items():
            print(f"{name:28s} median {value:.3f} s")
        print(f"ratio reopen project / read binary STL: {median['BM_ReopenProject'] / median['BM_ReadBinaryStl']:.2f}")
        slicer = prusa_slicer(install)
        if slicer is None:
            print("prusa-slicer is not installed (run with --install): no comparison")
            return
        peer = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([slicer, "--export-3mf", "--output", os.path.join(folder, "torus.3mf"), path],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            peer.append(time.perf_counter() - start)
        print(f"prusa-slicer --export-3mf       median {statistics.median(peer):.3f} s")
        print(f"ratio our STL read + save / prusa-slicer: "
              f"{median['BM_ReadStlAndSaveProject'] / statistics.median(peer):.2f}")


if __name__ == "__main__":
    main()
