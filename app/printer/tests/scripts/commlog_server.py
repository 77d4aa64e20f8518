"""Writes the build processor's two communication log files the way the server does.

commlog_server.py LOG append N FIRST EXPECTED   appends N time-stamped lines (numbered from FIRST) to LOG
                                                and LOG_full, and writes the same lines to EXPECTED
commlog_server.py LOG cut                       removes the older half of LOG: everything up to the first
                                                line break after its middle byte
commlog_server.py LOG tail N                    the baseline: fastest microseconds of reading the last N
                                                lines from the end of LOG (200 runs)
"""
import sys
import time


def stamp(number):
    # 12 characters, then a space: "HH:MM:SS.mmm".
    seconds = number // 1000
    return "%02d:%02d:%02d.%03d" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60, number % 1000)


def append(log, count, first, expected):
    lines = ["%s N%d M105*%d ok T:%d.0 /210.0 B:60.0 /60.0" % (stamp(first + i), first + i, i % 97, 200 + i % 10)
             for i in range(count)]
    text = "".join(line + "\n" for line in lines)
    for path in (log, log + "_full"):
        with open(path, "a", encoding="utf-8") as out:
            out.write(text)
    with open(expected, "w", encoding="utf-8") as out:
        out.write(text)


def cut(log):
    with open(log, "rb") as f:
        data = f.read()
    middle = len(data) // 2
    end = data.index(b"\n", middle) + 1
    with open(log, "wb") as f:
        f.write(data[end:])


def tail(log, count):
    runs = []
    for _ in range(200):
        start = time.perf_counter()
        with open(log, "rb") as f:
            f.seek(0, 2)
            size = f.tell()
            block = 4096
            data = b""
            while data.count(b"\n") <= count and len(data) < size:
                block = min(block * 2, size)
                f.seek(size - block)
                data = f.read(block)
            lines = data.split(b"\n")[-count - 1:-1]
            [line.decode("utf-8") for line in lines]
        runs.append((time.perf_counter() - start) * 1e6)
    print("%.1f" % min(runs))


def main():
    log, command = sys.argv[1], sys.argv[2]
    if command == "append":
        append(log, int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif command == "cut":
        cut(log)
    elif command == "tail":
        tail(log, int(sys.argv[3]))


main()
