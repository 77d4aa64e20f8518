#!/usr/bin/env python3
"""Printrun's printcore on the same fake printer and file as Fabrivo.Printer.Bench.

For each case it starts server/printer/tests/tools/fake_printer.py, lets printcore stream the
10^5 lines, and reports the time, the rate and whether the printer accepted every line exactly
once and in order. The lost-ok case shows that printcore waits for ever at a lost ok (it is given
a time limit).
Usage: compare_printcore.py [--lines N] [--limit SECONDS] [--check]
       compare_printcore.py --fault-table HOST_TESTS [--limit SECONDS]
--check exits 1 unless printcore accepted every line fault-free and at 1 %, and 77 when Printrun is
missing (the test of server/printer runs it so on a small file).
--fault-table runs printcore over the firmware fault table of server/printer's tests (the same fake
printer options, the same file) and then that table through our host (HOST_TESTS is the built
Fabrivo.Printer.Tests), and prints both side by side: time, moves the printer executed, and how the
print ended. Our host runs the table with its tests' short reply timeouts (the no-ok-after-resend
row with a real printer's), printcore with its own.
"""
import argparse
import logging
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


# The rows of PrintFaultTableTest.cpp: name, fake printer options, file lines, whether line 58 is an
# M117 too long for a 95-character line buffer.
FAULT_TABLE = [
    ("clean", [], 2000, False),
    ("rs-form", ["--corrupt", "0.01", "--resend-form", "rs", "--seed", "5"], 3000, False),
    ("no-ok-after-resend", ["--corrupt", "0.02", "--no-resend-ok", "--seed", "9"], 3000, False),
    ("lost-ok-while-waiting", ["--lose-ok", "0.01", "--wait-idle", "0.01", "--seed", "4"], 1000, False),
    ("lost-ok-under-autoreport", ["--lose-ok", "0.01", "--autoreport", "0.01", "--seed", "6"], 1000, False),
    ("halt", ["--halt-after", "300"], 1000, False),
    ("thermal-runaway", ["--halt-after", "200", "--halt-text",
                         "Error:Thermal Runaway, system stopped! Heater_ID: 0"], 1000, False),
    ("printer-stopped", ["--halt-after", "100", "--halt-text",
                         "Error:Printer stopped due to errors. Fix the error and use M999 to restart."], 1000, False),
    ("restart", ["--reset-after", "300"], 1000, False),
    ("line-too-long", ["--line-buffer", "95"], 200, True),
]
# The table's resend-limit row is line-too-long again with our host told of a larger line buffer;
# printcore knows no line buffer, so for it the two rows are one.


def table_lines(n, long_line):
    # FileLines of server/printer/tests/CommunicationRig.h.
    out = ["G1 X%d.%d Y%d E%d F3000" % (i % 200, i % 7, i, i) for i in range(n)]
    if long_line:
        out[57] = "M117 " + "x" * 85
    return out


def stream(options, file_lines, limit):
    """printcore streams `file_lines` to the fake printer with `options`: (online, seconds, finished within
    `limit`, the G1 lines the printer accepted in order, printcore's disconnect error or None)."""
    with tempfile.TemporaryDirectory() as fixture:
        record = os.path.join(fixture, "record.txt")
        fake = subprocess.Popen([sys.executable, FAKE, "--fixture", fixture, "--record", record] + options,
                                stdout=subprocess.PIPE, text=True)
        port = fake.stdout.readline().split(" ", 1)[1].strip()
        failed_disconnect = None
        try:
            p = printcore(port, 115200)
            deadline = time.time() + 10
            while not p.online and time.time() < deadline:
                time.sleep(0.05)
            if not p.online:
                return False, 0.0, False, [], None
            start = time.time()
            p.startprint(gcoder.LightGCode(file_lines))
            while p.printing and time.time() - start < limit:
                time.sleep(0.01)
            elapsed = time.time() - start
            finished = not p.printing
            try:
                p.disconnect()
            except RuntimeError as error:
                # printcore joins its sender thread without checking that it was started; what the fake
                # printer accepted is still checked.
                failed_disconnect = error
        finally:
            fake.terminate()
            fake.wait()
        accepted = [l.rstrip("\n") for l in open(record) if l.startswith("G1 ")]
        return True, elapsed, finished, accepted, failed_disconnect


def printcore_case(options, file_lines, limit):
    """printcore over one row of the fault table: (seconds, moves executed, in order, how it ended)."""
    online, elapsed, finished, accepted, _ = stream(options, file_lines, limit)
    if not online:
        return 0.0, 0, False, "did not come online"
    expected = [l for l in file_lines if l.startswith("G1 ")]
    in_order = accepted == expected[:len(accepted)]
    ended = "done (no error)" if finished else "still printing after %.0f s" % limit
    return elapsed, len(accepted), in_order, ended


def host_table(host_tests):
    """Our host over the same rows, from the fault table test's report lines: name -> report."""
    run = subprocess.run([host_tests, "--gtest_filter=Firmware/PrintFaults.*/Marlin_*"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    reports = {}
    for line in run.stdout.splitlines():
        if line.startswith("[ fault case ] "):
            name, _, rest = line[len("[ fault case ] "):].partition(": ")
            reports[name] = rest
    return reports


def fault_table(host_tests, limit):
    # printcore logs every error line of the printer; the table says how each print ended.
    logging.getLogger().setLevel(logging.CRITICAL)
    print("%-26s %-9s %-13s %-7s %s" % ("case", "time s", "moves", "order", "end"))
    for name, options, n, long_line in FAULT_TABLE:
        file_lines = table_lines(n, long_line)
        moves = sum(1 for l in file_lines if l.startswith("G1 "))
        elapsed, accepted, in_order, ended = printcore_case(options, file_lines, limit)
        print("%-26s %-9.2f %-13s %-7s printcore: %s" % (name, elapsed, "%d/%d" % (accepted, moves),
                                                        "yes" if in_order else "no", ended))
    print()
    for name, report in host_table(host_tests).items():
        print("%-26s our host: %s" % (name, report))


def lines(n):
    # The same lines as PrintHostBench.cpp.
    return ["G1 X%d.%d Y%d E%d.5 F3000" % (i % 200, i % 7, i % 180, i) for i in range(n)]


def run(name, options, n, limit):
    expected = lines(n)
    online, elapsed, finished, accepted, failed_disconnect = stream(options, expected, limit)
    if not online:
        print("%-10s printcore did not come online" % name)
        return False
    if failed_disconnect is not None:
        print("%-10s printcore's disconnect failed: %s" % (name, failed_disconnect))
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
    parser.add_argument("--fault-table", metavar="HOST_TESTS")
    args = parser.parse_args()
    if args.fault_table:
        fault_table(args.fault_table, min(args.limit, 60))
        return
    good = run("fault-free", [], args.lines, args.limit)
    good = run("corrupt-1%", ["--corrupt", "0.01", "--seed", "7"], args.lines, args.limit) and good
    if args.check:
        sys.exit(0 if good else 1)
    run("lost-ok", ["--lose-ok", "0.001", "--seed", "11"], args.lines, 30)


if __name__ == "__main__":
    main()
