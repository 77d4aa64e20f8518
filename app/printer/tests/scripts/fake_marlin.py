#!/usr/bin/python3
"""A Marlin-style printer firmware on one end of a pseudo-terminal pair made by socat.

    fake_marlin.py --fixture DIR --record FILE

Starts socat with DIR/dev/ttyACM0 (the printer's port) and DIR/firmware (this firmware's end), makes
DIR/sys/class/tty/ttyACM0 with USB ids, as a serial port is listed, and prints "READY DIR/dev/ttyACM0"
once it listens. Replies "ok" to every accepted line and "ok T:.. /.. B:.. /.." to M105, asks for a
resend of a line with a bad checksum or an unexpected line number, and halts on M112. Every received
line goes to FILE as it came (with its line number and checksum), one per line, with "#" before the
lines it refused. SIGTERM ends it and socat.
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import time
import tty


def make_fixture(root):
    usb = os.path.join(root, "sys", "devices", "usb1", "1-1")
    os.makedirs(os.path.join(usb, "1-1:1.0", "tty", "ttyACM0"), exist_ok=True)
    for name, value in (("idVendor", "2341"), ("idProduct", "0042")):
        with open(os.path.join(usb, name), "w") as f:
            f.write(value + "\n")
    ttyclass = os.path.join(root, "sys", "class", "tty", "ttyACM0")
    os.makedirs(ttyclass, exist_ok=True)
    if not os.path.islink(os.path.join(ttyclass, "device")):
        os.symlink(os.path.join(usb, "1-1:1.0"), os.path.join(ttyclass, "device"))
    os.makedirs(os.path.join(root, "dev"), exist_ok=True)


class Firmware:
    def __init__(self, fd, record):
        self.fd = fd
        self.record = record
        self.last = 0
        self.halted = False
        self.targets = {"T": 0.0, "B": 0.0}

    def send(self, text):
        data = text.encode()
        while data:
            try:
                data = data[os.write(self.fd, data):]
            except BlockingIOError:
                select.select([], [self.fd], [], 1.0)

    def temperatures(self):
        return "T:%.2f /%.2f B:%.2f /%.2f" % (self.targets["T"] or 20.0, self.targets["T"],
                                             self.targets["B"] or 20.0, self.targets["B"])

    def execute(self, command):
        words = command.split()
        word = words[0] if words else ""
        value = next((float(w[1:]) for w in words[1:] if w[:1] == "S"), 0.0)
        if word == "M112":
            self.halted = True
            self.send("Error:Printer halted. kill() called!\n")
            return
        if word in ("M104", "M109"):
            self.targets["T"] = value
        elif word in ("M140", "M190"):
            self.targets["B"] = value
        self.send(("ok " + self.temperatures() if word == "M105" else "ok") + "\n")

    def line(self, text):
        if self.halted or not text.strip():
            return
        if not text.startswith("N"):
            self.record.write(text + "\n")
            command = text.strip()
            if command.startswith(("M105", "M110", "M112")):
                self.execute(command)
            else:
                self.send("Error:No Line Number with checksum, Last Line: %d\nok\n" % self.last)
            return
        star = text.rfind("*")
        body = text[:star] if star >= 0 else text
        checksum = 0
        for b in body.encode("latin-1"):
            checksum ^= b
        try:
            number = int(body[1:].split(" ", 1)[0])
            good = star >= 0 and int(text[star + 1:]) == checksum
        except ValueError:
            number, good = -1, False
        command = body.split(" ", 1)[1].strip() if " " in body else ""
        if not good or (number != self.last + 1 and not command.startswith("M110")):
            self.record.write("#" + text + "\n")
            self.send("Error:checksum mismatch, Last Line: %d\nResend: %d\nok\n" % (self.last, self.last + 1))
            return
        self.record.write(text + "\n")
        self.last = number
        self.execute(command)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    make_fixture(args.fixture)
    port = os.path.join(args.fixture, "dev", "ttyACM0")
    end = os.path.join(args.fixture, "firmware")
    for path in (port, end):
        if os.path.lexists(path):
            os.unlink(path)
    socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + port, "pty,raw,echo=0,link=" + end])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        deadline = time.monotonic() + 10
        while not (os.path.exists(port) and os.path.exists(end)) and time.monotonic() < deadline:
            time.sleep(0.01)
        fd = os.open(end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(fd)
        with open(args.record, "w", buffering=1) as record:
            firmware = Firmware(fd, record)
            print("READY " + port, flush=True)
            buf = bytearray()
            while True:
                select.select([fd], [], [], 1.0)
                try:
                    buf += os.read(fd, 65536)
                except (BlockingIOError, OSError):
                    time.sleep(0.005)
                    continue
                while b"\n" in buf:
                    end_of_line = buf.index(b"\n")
                    raw = bytes(buf[:end_of_line]).decode("latin-1").strip("\r")
                    del buf[:end_of_line + 1]
                    firmware.line(raw)
    finally:
        socat.terminate()
        socat.wait()


if __name__ == "__main__":
    main()
