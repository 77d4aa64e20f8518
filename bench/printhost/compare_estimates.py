#!/usr/bin/env python3
"""The analyser's printing time beside PrusaSlicer's "estimated printing time (normal mode)".

Slices three models of testdata/stl with prusa-slicer, reads the estimate PrusaSlicer wrote into
each G-code file and runs gcode_estimate (built beside the benchmark) on the same file.
Usage: compare_estimates.py <path to gcode_estimate>
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STL = os.path.join(HERE, "..", "..", "testdata", "stl")
MODELS = ["cube_ascii.stl", "sphere_binary.stl", "openscad_example002_ascii.stl"]


def seconds(text):
    total = 0
    for value, unit in re.findall(r"(\d+)([dhms])", text):
        total += int(value) * {"d": 86400, "h": 3600, "m": 60, "s": 1}[unit]
    return total


def main():
    estimator = sys.argv[1]
    print("%-32s %12s %12s %8s" % ("model", "PrusaSlicer s", "analyser s", "diff"))
    with tempfile.TemporaryDirectory() as tmp:
        for model in MODELS:
            out = os.path.join(tmp, model + ".gcode")
            subprocess.run(["prusa-slicer", "--export-gcode", "--center", "100,100", "--output", out,
                            os.path.join(STL, model)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            text = open(out).read()
            match = re.search(r"estimated printing time \(normal mode\) = (.*)", text)
            theirs = seconds(match.group(1)) if match else float("nan")
            ours = float(subprocess.run([estimator, out], check=True, capture_output=True, text=True).stdout.split()[0])
            print("%-32s %12.0f %12.0f %+7.1f%%" % (model, theirs, ours, 100.0 * (ours - theirs) / theirs))


if __name__ == "__main__":
    main()
