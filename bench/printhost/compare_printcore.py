#!/usr/bin/env python3
"""Printrun's printcore on the same fake printer and file as Fabrivo.Printer.Bench.

For each case it starts server/printer/tests/tools/fake_printer.py, lets printcore stream the
10^5 lines, and reports the time, the rate and whether the printer accepted every line exactly
once and in order. The lost-ok case shows that printcore waits for ever at a lost ok (it is given
a time limit).
Usage: compare_printcore.py [--lines N] [--limit SECONDS] [--check]
--check exits 1 unless printcore accepted every line fault-free and at 1 %, and 77 when Printrun is
missing (the test of server/printer runs it so on a small file).
"""
import argparse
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
FAKE = os.path.join(HERE, "..", "..", "server", "printer", "tests", "tools", "fake_printer.py")


def lines(n):
    # The same lines as PrintHostBench.cpp.
    return ["G1 X%d.%d Y%d E%d.5 F3000" % (i % 200, i % 7, i % 180, i) for i in range(n)]


def run(name, options, n, limit):
    with tempfile.TemporaryDirectory() as fixture:
        record = os.path.join(fixture, "record.txt")
        fake = subprocess.Popen([sys.executable, FAKE, "--fixture", fixture, "--record", record] + options,
                                stdout=subprocess.PIPE, text=True)
        port = fake.stdout.readline().split(" ", 1)[1].strip()
        try:
            p = printcore(port, 115200)
            deadline = time.time() + 10
            while not p.online and time.time() < deadline:
                time.sleep(0.05)
            if not p.online:
                print("%-10s printcore did not come online" % name)
                return False
            expected = lines(n)
            start = time.time()
            p.startprint(gcoder.LightGCode(expected))
            while p.printing and time.time() - start < limit:
                time.sleep(0.01)
            elapsed = time.time() - start
            finished = not p.printing
            try:
                p.disconnect()
            except RuntimeError as error:
                # printcore joins its sender thread without checking that it was started; what the fake
                # printer accepted is still checked below.
                print("%-10s printcore's disconnect failed: %s" % (name, error))
        finally:
            fake.terminate()
            fake.wait()
        accepted = [l.rstrip("\n") for l in open(record) if l.startswith("G1 ")]
        same = accepted == expected
        state = "done" if finished else "still waiting after %.0f s" % limit
        print("%-10s %-28s %7.1f s %8.0f lines/s  accepted %d/%d, exactly once in order: %s"
              % (name, state, elapsed, len(accepted) / elapsed if elapsed else 0, len(accepted), n,
                 "yes" if same else "no"))
        return finished and same


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--limit", type=float, default=600)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    good = run("fault-free", [], args.lines, args.limit)
    good = run("corrupt-1%", ["--corrupt", "0.01", "--seed", "7"], args.lines, args.limit) and good
    if args.check:
        sys.exit(0 if good else 1)
    run("lost-ok", ["--lose-ok", "0.001", "--seed", "11"], args.lines, 30)


if __name__ == "__main__":
    main()
