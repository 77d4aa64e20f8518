#!/usr/bin/env python3
"""A scripted printer on a pseudo-terminal, for the printer-communication tests.

It speaks Marlin's text protocol (line numbers, XOR checksums, "Error:" + "Resend: N" + "ok",
"start", busy and unknown-command echoes, single-hotend "ok T: B:" reports, heaters that warm
slowly) or decodes Repetier's binary packets (Fletcher-16). Seeded faults: corrupted bytes,
dropped lines, lost oks, spurious resends, zero bytes in replies and a hang-up. Firmware faults:
a halt ("Error:Printer halted. kill() called!" or another text) or a restart with its banner after
so many accepted commands, resend requests in the "rs N" form, no ok after a resend request, "wait"
while idle, temperature autoreports (" T:..."), and a line buffer that keeps only so many
characters of a line (Marlin keeps 95).

--fixture DIR makes DIR/sys/class/tty/ttyACM0 (with USB ids two levels up) and DIR/dev/ttyACM0
pointing at the pty, and prints "READY <device path>" once the printer listens.
Every accepted command goes to --record, one per line: the command without number and checksum;
a restart is recorded as "RESTART".
Every line that arrives goes to --received as it came, before any seeded fault, one per line; a line
that a host left half-written shows there joined to whatever arrives next.
"""
import argparse
import os
import random
import select
import signal
import struct
import sys
import time
import tty


class Heater:
    def __init__(self, rate):
        self.current = 20.0
        self.target = 0.0
        self.rate = rate
        self.stamp = time.monotonic()

    def step(self):
        now = time.monotonic()
        delta = (now - self.stamp) * self.rate
        self.stamp = now
        goal = self.target if self.target > 0 else 20.0
        if self.current < goal:
            self.current = min(goal, self.current + delta)
        else:
            self.current = max(goal, self.current - delta)


class Printer:
    def __init__(self, args, master):
        self.args = args
        self.master = master
        self.rng = random.Random(args.seed)
        self.last = 0
        self.nozzle = Heater(args.heat_rate)
        self.bed = Heater(args.heat_rate)
        self.record = open(args.record, "w", buffering=1) if args.record else None
        self.accepted = 0
        self.halted = False
        self.out = bytearray()
        self.pending = bytearray()
        self.restarted = False
        self.spoken_to = False  # no talk of its own before a host has written
        self.last_report = self.last_input = self.last_wait = time.monotonic()

    def chance(self, p):
        return p > 0 and self.rng.random() < p

    def send(self, text):
        data = text.encode()
        if self.chance(self.args.zero_bytes):
            at = self.rng.randrange(len(data) + 1)
            data = data[:at] + b"\0" + data[at:]
        self.out += data

    def flush(self):
        while self.out:
            try:
                n = os.write(self.master, self.out)
            except BlockingIOError:
                select.select([], [self.master], [], 1.0)
                continue
            del self.out[:n]

    def temps(self):
        self.nozzle.step()
        self.bed.step()
        return "T:%.2f /%.2f B:%.2f /%.2f @:0 B@:0" % (
            self.nozzle.current, self.nozzle.target, self.bed.current, self.bed.target)

    def note(self, command):
        if self.record:
            self.record.write(command + "\n")
        self.accepted += 1
        if self.args.hangup_after and self.accepted >= self.args.hangup_after:
            self.flush()
            os.close(self.master)
            sys.exit(0)

    def firmware_faults(self):
        """A halt or a restart once so many commands were accepted; True when the command that
        got there is not to be answered."""
        if self.args.halt_after and self.accepted == self.args.halt_after:
            self.send(self.args.halt_text + "\n")
            self.halted = True
            return True
        if self.args.reset_after and self.accepted == self.args.reset_after and not self.restarted:
            self.restarted = True
            if self.record:
                self.record.write("RESTART\n")
            self.last = 0
            self.nozzle.target = self.bed.target = 0
            self.send("start\necho: External Reset\necho:Marlin fake\n")
            return True
        return False

    def resend(self, error, line):
        """Marlin's refusal of a line: the error, the request (in the chosen form) and its ok."""
        request = ("rs %d\n" if self.args.resend_form == "rs" else "Resend: %d\n") % line
        self.send(error + "\n" + request + ("" if self.args.no_resend_ok else "ok\n"))

    def idle(self):
        """What the printer says on its own while no command arrives."""
        now = time.monotonic()
        if self.halted or not self.spoken_to:
            return
        if self.args.autoreport and now - self.last_report >= self.args.autoreport:
            self.last_report = now
            self.send(" " + self.temps() + "\n")
        if self.args.wait_idle and now - self.last_input >= self.args.wait_idle and now - self.last_wait >= self.args.wait_idle:
            self.last_wait = now
            self.send("wait\n")

    def wait_input(self, seconds):
        """Reads what arrives while a heating wait blocks the command loop; like Marlin's emergency
        parser, an M112 in it halts the printer at once. True when halted; other bytes wait in
        self.pending for the command loop."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return False
        try:
            self.pending += os.read(self.master, 65536)
        except (BlockingIOError, OSError):
            return False
        if b"M112" not in self.pending:
            return False
        if self.record:
            self.record.write("M112 %.6f\n" % time.monotonic())
        self.send("Error:Printer halted. kill() called!\n")
        self.halted = True
        self.pending.clear()
        return True

    def execute(self, command, numbered):
        word = command.split(" ", 1)[0] if command else ""
        value = lambda letter, default=0.0: next(
            (float(w[1:]) for w in command.split()[1:] if w[:1] == letter and _num(w[1:])), default)
        if word == "M112":
            if self.record:
                self.record.write("M112 %.6f\n" % time.monotonic())
            self.send("Error:Printer halted. kill() called!\n")
            self.halted = True
            return
        ok = "ok"
        if word == "M105":
            ok = "ok " + self.temps()
        elif word == "M104":
            self.nozzle.target = value("S")
        elif word == "M140":
            self.bed.target = value("S")
        elif word in ("M109", "M190"):
            heater = self.nozzle if word == "M109" else self.bed
            heater.target = value("S")
            while abs(heater.current - heater.target) > 1.0:
                self.send(self.temps() + " W:?\n")
                self.flush()
                if self.wait_input(0.2):
                    return
                self.temps()
        elif word == "M110":
            self.last = int(value("N", self.last if numbered else 0))
        elif word == "G28":
            self.send("echo:busy: processing\n")
        elif word in ("G0", "G1") and self.args.move_time > 0:
            time.sleep(self.args.move_time)
        elif word.startswith("M") and word not in KNOWN_M:
            self.send('echo:Unknown command: "%s"\n' % command)
        if self.chance(self.args.lose_ok):
            return
        self.send(ok + "\n")

    def line(self, raw):
        if self.halted:
            return
        self.last_input = time.monotonic()
        self.spoken_to = True
        if self.args.line_buffer and len(raw) > self.args.line_buffer:
            raw = raw[:self.args.line_buffer]  # what does not fit the buffer is lost
        if self.chance(self.args.drop):
            return
        if self.chance(self.args.corrupt) and len(raw) > 2:
            at = self.rng.randrange(len(raw))
            raw = raw[:at] + bytes([raw[at] ^ (1 << self.rng.randrange(7)) or 1]) + raw[at + 1:]
        text = raw.decode("latin-1").strip("\r")
        if not text.strip():
            return
        if text.startswith("N"):
            star = text.rfind("*")
            body = text[:star] if star >= 0 else text
            try:
                number = int(body[1:].split(" ", 1)[0])
                checksum = int(text[star + 1:]) if star >= 0 else -1
            except ValueError:
                number, checksum = -1, -2
            sum_ = 0
            for b in body.encode("latin-1"):
                sum_ ^= b
            if star < 0 or sum_ != checksum:
                self.resend("Error:checksum mismatch, Last Line: %d" % self.last, self.last + 1)
                return
            command = body.split(" ", 1)[1].strip() if " " in body else ""
            if number != self.last + 1 and not command.startswith("M110"):
                self.resend("Error:Line Number is not Last Line Number+1, Last Line: %d" % self.last, self.last + 1)
                return
            self.last = number
            self.note(command)
            if self.firmware_faults():
                return
            self.execute(command, True)
            if self.chance(self.args.spurious_resend):
                self.send("Resend: %d\n" % number)
        else:
            command = text.strip()
            if command.startswith("M112") or command.startswith("M105") or command.startswith("M110"):
                if not command.startswith("M105"):
                    self.note(command)
                self.execute(command, False)
            else:
                self.send("Error:No Line Number with checksum, Last Line: %d\nok\n" % self.last)


KNOWN_M = {"M80", "M82", "M83", "M84", "M104", "M105", "M106", "M107", "M109", "M110", "M112", "M117",
           "M140", "M190", "M205", "M206", "M500", "M50"}


def _num(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


# The header of a Repetier binary packet: (flags1, extended, flags2, text length, header size),
# or None when more bytes are needed.
def packet_header(buf):
    if len(buf) < 2:
        return None
    f1 = struct.unpack_from("<H", buf, 0)[0]
    ext = bool(f1 & 0x1000)
    n = 2
    f2 = 0
    textlen = 16
    if ext:
        if len(buf) < 4:
            return None
        f2 = struct.unpack_from("<H", buf, 2)[0]
        n = 4
        if f1 & 0x8000:
            if len(buf) < 5:
                return None
            textlen = buf[4]
            n = 5
    return f1, ext, f2, textlen, n


# Repetier binary packets: returns (length or None when more bytes are needed).
def packet_length(buf):
    header = packet_header(buf)
    if header is None:
        return None
    f1, ext, f2, textlen, n = header
    sizes = [(0x0001, 2), (0x0002, 2 if ext else 1), (0x0004, 2 if ext else 1), (0x0008, 4), (0x0010, 4),
             (0x0020, 4), (0x0040, 4), (0x0100, 4), (0x0200, 1), (0x0400, 4), (0x0800, 4)]
    for bit, size in sizes:
        if f1 & bit:
            n += size
    for bit in range(11):
        if f2 & (1 << bit):
            n += 4
    if f1 & 0x8000:
        n += textlen
    return n + 2


def decode(packet):
    s1 = s2 = 0
    for b in packet[:-2]:
        s1 = (s1 + b) % 255
        s2 = (s2 + s1) % 255
    if packet[-2] != s1 or packet[-1] != s2:
        return None
    f1, ext, f2, textlen, at = packet_header(packet)
    fields = {}

    def take(fmt, size):
        nonlocal at
        v = struct.unpack_from(fmt, packet, at)[0]
        at += size
        return v
    if f1 & 0x0001: fields["N"] = take("<H", 2)
    if f1 & 0x0002: fields["M"] = take("<H", 2) if ext else take("<B", 1)
    if f1 & 0x0004: fields["G"] = take("<H", 2) if ext else take("<B", 1)
    for bit, name in ((0x0008, "X"), (0x0010, "Y"), (0x0020, "Z"), (0x0040, "E"), (0x0100, "F")):
        if f1 & bit: fields[name] = take("<f", 4)
    if f1 & 0x0200: fields["T"] = take("<B", 1)
    if f1 & 0x0400: fields["S"] = take("<i", 4)
    if f1 & 0x0800: fields["P"] = take("<i", 4)
    for bit, name in enumerate("IJRDCHABKLO"):
        if f2 & (1 << bit): fields[name] = take("<f", 4)
    if f1 & 0x8000:
        fields["text"] = packet[at:at + textlen].rstrip(b"\0").decode("latin-1")
    return fields


def describe(fields):
    parts = []
    for key in ("M", "G"):
        if key in fields:
            parts.append("%s%d" % (key, fields[key]))
    for key in "XYZEFIJRDCHABKLO":
        if key in fields:
            parts.append("%s%g" % (key, fields[key]))
    for key in "TSP":
        if key in fields:
            parts.append("%s%d" % (key, fields[key]))
    if "text" in fields:
        parts.append(fields["text"])
    return " ".join(parts)


def make_fixture(root, slave_path):
    usb = os.path.join(root, "sys", "devices", "usb1", "1-1")
    iface = os.path.join(usb, "1-1:1.0", "tty", "ttyACM0")
    os.makedirs(iface, exist_ok=True)
    with open(os.path.join(usb, "idVendor"), "w") as f:
        f.write("2341\n")
    with open(os.path.join(usb, "idProduct"), "w") as f:
        f.write("0042\n")
    ttyclass = os.path.join(root, "sys", "class", "tty", "ttyACM0")
    os.makedirs(ttyclass, exist_ok=True)
    link = os.path.join(ttyclass, "device")
    if not os.path.islink(link):
        os.symlink(os.path.join(usb, "1-1:1.0"), link)
    # A virtual console without a device: not listed.
    os.makedirs(os.path.join(root, "sys", "class", "tty", "tty1"), exist_ok=True)
    dev = os.path.join(root, "dev")
    os.makedirs(dev, exist_ok=True)
    target = os.path.join(dev, "ttyACM0")
    if os.path.lexists(target):
        os.unlink(target)
    os.symlink(slave_path, target)
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--mode", choices=("marlin", "repetier"), default="marlin")
    parser.add_argument("--record")
    parser.add_argument("--received", help="log of every line as it arrived")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--corrupt", type=float, default=0)
    parser.add_argument("--drop", type=float, default=0)
    parser.add_argument("--lose-ok", type=float, default=0)
    parser.add_argument("--spurious-resend", type=float, default=0)
    parser.add_argument("--zero-bytes", type=float, default=0)
    parser.add_argument("--hangup-after", type=int, default=0)
    parser.add_argument("--heat-rate", type=float, default=1000.0)
    parser.add_argument("--move-time", type=float, default=0, help="seconds each G0/G1 takes before its ok")
    parser.add_argument("--silent", action="store_true", help="never answer")
    parser.add_argument("--halt-after", type=int, default=0, help="halt once this many commands were accepted")
    parser.add_argument("--halt-text", default="Error:Printer halted. kill() called!")
    parser.add_argument("--reset-after", type=int, default=0, help="restart once this many commands were accepted")
    parser.add_argument("--resend-form", choices=("resend", "rs"), default="resend")
    parser.add_argument("--no-resend-ok", action="store_true", help="no ok after a resend request")
    parser.add_argument("--wait-idle", type=float, default=0, help="send wait after this many idle seconds")
    parser.add_argument("--autoreport", type=float, default=0, help="report temperatures every so many seconds")
    parser.add_argument("--line-buffer", type=int, default=0, help="characters of a line kept (Marlin: 95)")
    args = parser.parse_args()

    master, slave = os.openpty()
    tty.setraw(slave)
    path = make_fixture(args.fixture, os.ttyname(slave))
    os.set_blocking(master, False)
    printer = Printer(args, master)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.mode == "marlin" and not args.silent:
        printer.send("start\necho: External Reset\necho:Marlin fake\n")
        printer.flush()
    print("READY " + path, flush=True)
    buf = bytearray()
    received = open(args.received, "w", buffering=1, encoding="latin-1") if args.received else None
    talks = args.wait_idle or args.autoreport
    while True:
        select.select([master], [], [], 0.02 if talks else 1.0)
        if talks and args.mode == "marlin":
            printer.idle()
            printer.flush()
        try:
            data = os.read(master, 65536)
        except BlockingIOError:
            continue
        except OSError:
            time.sleep(0.01)  # no client yet
            continue
        if args.silent:
            continue
        buf += data
        if args.mode == "marlin":
            while True:
                end = buf.find(b"\n")
                if end < 0:
                    break
                raw = bytes(buf[:end])
                del buf[:end + 1]
                if received:
                    received.write(raw.decode("latin-1") + "\n")
                printer.line(raw)
                buf += printer.pending
                printer.pending.clear()
        else:
            while buf:
                if buf[0] == 0:
                    del buf[0]  # resynchronisation bytes; a packet never starts with zero
                    continue
                n = packet_length(buf)
                if n is None or len(buf) < n:
                    break
                fields = decode(bytes(buf[:n]))
                del buf[:n]
                if fields is None:
                    printer.send("Error:checksum\n")
                    continue
                printer.note(describe(fields))
                if fields.get("M") == 112:
                    printer.halted = True
                if "N" in fields:
                    printer.send("ok %d\n" % fields["N"])
                elif fields.get("M") == 105:
                    printer.send(printer.temps() + "\n")
        printer.flush()


if __name__ == "__main__":
    main()
