"""A child that sends the host one broken frame, chosen by its first argument.

hostile_child.py CASE READ_FD WRITE_FD

Cases that break the stream (the host loses the connection): huge-length, length-three,
half-frame-then-exit. Cases whose frame carries no message (the host drops it and takes the good
frame sent after it): invalid-json, unknown-name, deep-nesting. Except for half-frame-then-exit,
the child then waits for end of file on READ_FD, so the host, not the child, ends the link.
"""
import os
import struct
import sys

GOOD = b'{"message":{"name":"Printer.State.Response","parameters":{"state":4}}}'


def frame(text):
    return struct.pack("<I", len(text) + 4) + text


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def main():
    case, read_fd, write_fd = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sends = {
        "huge-length": struct.pack("<I", 0xFFFFFFF0) + frame(GOOD),
        "length-three": struct.pack("<I", 3) + frame(GOOD),
        "half-frame-then-exit": frame(GOOD)[:37],
        "invalid-json": frame(b'{"message":{"name":"Printer.State.Response",') + frame(GOOD),
        "unknown-name": frame(b'{"message":{"name":"No.Such.Message","parameters":{}}}') + frame(GOOD),
        "deep-nesting": frame(b"[" * 1000000) + frame(GOOD),
    }
    write_all(write_fd, sends[case])
    if case == "half-frame-then-exit":
        os._exit(0)
    while os.read(read_fd, 4096):
        pass


main()
