#!/usr/bin/python3
"""Prints FILE with Printrun's printcore to the printer host's fake printer and writes the command
lines the printer accepted to OUT, one a line (line numbers and checksums are the fake's to strip).

Usage: printcore_record.py FILE OUT
Exit 77 when Printrun is missing, 1 when printcore does not finish within two minutes.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, "/usr/lib/python3/dist-packages")
try:
    from printrun import gcoder
    from printrun.printcore import printcore
except ImportError:
    print("Printrun's printcore is not installed")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE = os.path.join(HERE, "..", "..", "..", "printer", "tests", "tools", "fake_printer.py")

source, out = sys.argv[1], sys.argv[2]
with open(source) as f:
    lines = [l.rstrip("\n") for l in f]
with tempfile.TemporaryDirectory() as fixture:
    record = os.path.join(fixture, "record.txt")
    fake = subprocess.Popen([sys.executable, FAKE, "--fixture", fixture, "--record", record],
                            stdout=subprocess.PIPE, text=True)
    port = fake.stdout.readline().split(" ", 1)[1].strip()
    try:
        p = printcore(port, 115200)
        deadline = time.time() + 10
        while not p.online and time.time() < deadline:
            time.sleep(0.05)
        start = time.time()
        p.startprint(gcoder.LightGCode(lines))
        while p.printing and time.time() - start < 120:
            time.sleep(0.01)
        finished = not p.printing
        p.disconnect()
    finally:
        fake.terminate()
        fake.wait()
    with open(record) as r, open(out, "w") as w:
        w.write(r.read())
sys.exit(0 if finished else 1)
