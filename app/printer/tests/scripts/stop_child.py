"""A child program on two pipes that plays one way of meeting the stop handshake.

stop_child.py MODE RECORD READ_FD WRITE_FD

Every message name received is appended to the file RECORD, one a line. MODE:
answers    answers "System.StopClient.Request" with "System.StopClient.Response", then waits for end of file
silent     never answers; ends on SIGTERM
stubborn   never answers and ignores SIGTERM
closes     on the request closes its write pipe and sleeps
asks       first sends "System.ClientStopped.Request", then behaves as answers
lingers    writes "ready" once it would note a SIGTERM; never answers and stays after end of file; on SIGTERM
           writes "SIGTERM" and ends
"""
import json
import os
import signal
import struct
import sys
import time


def frame(name):
    text = json.dumps({"message": {"name": name}}).encode()
    return struct.pack("<I", len(text) + 4) + text


def read_exact(fd, count):
    data = b""
    while len(data) < count:
        chunk = os.read(fd, count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    mode, record, read_fd, write_fd = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    if mode == "stubborn":
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    if mode == "asks":
        os.write(write_fd, frame("System.ClientStopped.Request"))
    if mode == "lingers":
        def terminated(signum, frame_):
            with open(record, "a") as out:
                out.write("SIGTERM\n")
            os._exit(0)

        signal.signal(signal.SIGTERM, terminated)
        with open(record, "a") as out:
            out.write("ready\n")
    while True:
        head = read_exact(read_fd, 4)
        if head is None:
            return
        (length,) = struct.unpack("<I", head)
        body = read_exact(read_fd, length - 4)
        if body is None:
            return
        name = json.loads(body)["message"]["name"]
        with open(record, "a") as out:
            out.write(name + "\n")
        if name != "System.StopClient.Request":
            continue
        if mode in ("answers", "asks"):
            os.write(write_fd, frame("System.StopClient.Response"))
        elif mode == "closes":
            os.close(write_fd)
            time.sleep(60)
        elif mode == "lingers":
            while True:
                time.sleep(60)


main()
