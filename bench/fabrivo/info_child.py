#!/usr/bin/python3
"""The baseline of time_requests.py: a child that answers "DuzedIzirovora.PrinterInfo.Request" on
its two pipe descriptors (arguments 1 and 2) with the frame Fabrivo sends, and ends at end of file."""
import json
import os
import struct
import sys

ANSWER = json.dumps({"message": {"name": "DuzedIzirovora.PrinterInfo.Response",
                                 "parameters": {"name": "Fabrivo", "version_major": 0, "version_minor": 1}}}).encode()


def read_exact(fd, count):
    data = b""
    while len(data) < count:
        chunk = os.read(fd, count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    read_fd, write_fd = int(sys.argv[1]), int(sys.argv[2])
    while True:
        head = read_exact(read_fd, 4)
        if head is None:
            return
        body = read_exact(read_fd, struct.unpack("<I", head)[0] - 4)
        if body is None:
            return
        if json.loads(body)["message"]["name"] == "DuzedIzirovora.PrinterInfo.Request":
            os.write(write_fd, struct.pack("<I", len(ANSWER) + 4) + ANSWER)


main()
