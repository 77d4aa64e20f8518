#!/usr/bin/env python3
"""Checks what scripts/run says about its command line before it installs or builds anything: the usage
line names project.builder, and a file TrevBuilder would not open is refused on the terminal.

usage: run_script_check.py <scripts/run>
"""
import os
import subprocess
import sys
import tempfile

USAGE = "usage: scripts/run [file.stl|project.builder]"


def main():
    script = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("project.qrx", "part.STL", "notes.txt", "builder"):
            open(os.path.join(folder, name), "w").close()
        cases = [
            # arguments, exit code, texts the terminal must show
            (["--help"], 0, [USAGE]),
            ([os.path.join(folder, "project.qrx")], 2, ["does not open", "project.qrx", ".builder", USAGE]),
            ([os.path.join(folder, "part.STL")], 2, ["does not open", "part.STL", USAGE]),
            ([os.path.join(folder, "notes.txt")], 2, ["does not open", USAGE]),
            ([os.path.join(folder, "builder")], 2, ["does not open", USAGE]),
            ([os.path.join(folder, "missing.stl")], 2, ["no such file", USAGE]),
            (["a.stl", "b.stl"], 2, [USAGE]),
        ]
        for arguments, code, texts in cases:
            run = subprocess.run([script] + arguments, capture_output=True, text=True, timeout=60)
            said = run.stdout + run.stderr
            if run.returncode != code:
                failures.append(f"{arguments}: exit code {run.returncode}, expected {code}: {said}")
            for text in texts:
                if text not in said:
                    failures.append(f"{arguments}: {text!r} not in {said!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
