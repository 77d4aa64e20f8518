#!/usr/bin/env python3
"""A scripted printer on a pseudo-terminal, for the printer-communication tests.

It speaks Marlin's text protocol (line numbers, XOR checksums, "Error:" + "Resend: N" + "ok",
"start", busy and unknown-command echoes, single-hotend "ok T: B:" reports (with --hotends 2 a second
nozzle, chosen by T1 or a T word, reported as T0: and T1:), heaters that warm slowly) or, with --mode repetier, Repetier's, which tells for each command whether it comes as a binary
packet (its first byte has bit 7 set) or as a text line ("N<line> <command> *<checksum>", with the
checksum of Marlin's protocol, number and checksum optional): packets with Fletcher-16 sums, a command
buffer (--buffer, 16) whose commands are acknowledged with "ok N" once executed, "Error:Wrong
checksum" or "Error:expected line n got m" followed by "Resend:n" and "ok", the lines after a
refused one dropped until the one asked for arrives, "skip N" (and "ok") for a line already
received, "Resend:n" again when a packet stays incomplete or the line asked for does not come for
0.2 s, "wait" once a second while idle (--wait-idle), and "EPR:" lines for M205 (M206 sets them).
With --skip-while-waiting, as Repetier firmware does: while it waits for the line it asked for, each
later line is discarded with "skip N" and "ok", for 30 lines (its limit for binary input), after which
the next one makes it ask again; the request is repeated after 0.2 s of silence only while that count
lasts.
Seeded faults: corrupted bytes, dropped lines or packets (also at given arrivals, --drop-at), lost
oks, spurious resends and waits, zero bytes in replies and a hang-up; line noise on chosen replies:
garbage glued in front of those that begin with a text (--garble-reply, --garble-times), a digit of
one changed (--change-digit, --new-digit); faults on the lines or packets that carry a text, in the
order they arrive (--target, --target-faults). Firmware faults:
a halt ("Error:Printer halted. kill() called!" or another text) or a restart with its banner after
so many accepted commands, resend requests in the "rs N" form, no ok after a resend request, "wait"
while idle, temperature autoreports (" T:..."), and a line buffer that keeps only so many
characters of a line (Marlin keeps 95).

Habits of Marlin boards, each off by default: a reset that glitches the line, so that bytes of noise
come in front of the restart's "start" (--reset-noise, in hex, e.g. ff), or that loses the banner whole
(--reset-banner-lost); a board that resets when its port opens (DTR on a USB serial chip,
--reset-on-open SECONDS): the host's first bytes, written just after it opened the port, reach a
bootloader that takes nothing for so long, after which the firmware prints its banner and listens. Host
actions as Marlin's HOST_ACTION_COMMANDS writes them for a knob that hands pause and cancel to the host:
"//action:pause" or "//action:cancel" once a command carrying a text was accepted (--action-on,
--action), and "//action:resume" once a command carrying another text was accepted after the pause
(--action-resume-on, e.g. the G28 that parks the head: the user turns the knob once the head is parked), or
once a file exists after the pause (--action-resume-file: the person at the printer turns the knob when the
test has seen the pause).
With one hotend (the default, see --hotends) the temperature reports carry "T:" and "B:" only, whatever the tool.

--fixture DIR makes DIR/sys/class/tty/ttyACM0 (with USB ids two levels up) and DIR/dev/ttyACM0
pointing at the pty, and prints "READY <device path>" once the printer listens.
--baud-file PATH: the serial speed the host set on the line, written to PATH whenever it changes (and
again when PATH was removed).
Every accepted command goes to --record, one per line: the command without number and checksum;
a restart is recorded as "RESTART".
Every line that arrives goes to --received as it came, before any seeded fault, one per line; a line
that a host left half-written shows there joined to whatever arrives next.
"""
import argparse
import fcntl
import os
import random
import re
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
        # --hotends 2: a second nozzle, heated by M104/M109 with T1 (or after T1) and reported as T0 and T1.
        self.nozzles = [Heater(args.heat_rate) for _ in range(max(1, args.hotends))]
        self.nozzle = self.nozzles[0]
        self.tool = 0
        self.bed = Heater(args.heat_rate)
        self.record = open(args.record, "w", buffering=1) if args.record else None
        self.accepted = 0
        self.halted = False
        self.out = bytearray()
        self.pending = bytearray()
        self.restarted = False
        self.spoken_to = False  # no talk of its own before a host has written
        self.arrivals = 0  # lines or packets arrived, for --drop-at
        self.targets = 0  # lines or packets arrived that carry --target
        self.noise = random.Random(args.seed)  # the garbage of --garble-reply, apart from the seeded faults
        self.garbled = 0  # replies hit by --garble-reply
        self.digit_changed = False
        self.booted = False  # --reset-on-open: the firmware runs
        self.boot_start = None
        self.action_sent = False
        self.last_report = self.last_input = self.last_wait = time.monotonic()

    def chance(self, p):
        return p > 0 and self.rng.random() < p

    def send(self, text):
        if self.args.garble_reply or self.args.change_digit:
            text = "".join(self.noisy(line) for line in text.splitlines(True))
        data = text.encode("latin-1")
        if self.chance(self.args.zero_bytes):
            at = self.rng.randrange(len(data) + 1)
            data = data[:at] + b"\0" + data[at:]
        self.out += data

    def noisy(self, line):
        """One reply line as the chosen line noise leaves it."""
        body = line.rstrip("\n")
        if self.args.garble_reply and body.startswith(self.args.garble_reply) and self.garbled < self.args.garble_times:
            self.garbled += 1
            garbage = "".join(chr(self.noise.randrange(0x80, 0x100)) for _ in range(self.noise.randrange(1, 4)))
            return garbage + line
        if self.args.change_digit and body == self.args.change_digit and not self.digit_changed:
            self.digit_changed = True
            at = next(i for i, c in enumerate(line) if c.isdigit())
            return line[:at] + self.args.new_digit + line[at + 1:]
        return line

    def targeted(self, command):
        """The fault --target-faults gives to this arrival of a line or packet that carries --target:
        "corrupt", "drop" or None."""
        if self.args.target not in command:
            return None
        self.targets += 1
        faults = self.args.target_faults
        fault = faults[self.targets - 1] if self.targets <= len(faults) else None
        return fault if fault in ("corrupt", "drop") else None

    def flush(self):
        while self.out:
            try:
                n = os.write(self.master, self.out)
            except BlockingIOError:
                select.select([], [self.master], [], 1.0)
                continue
            del self.out[:n]

    def temps(self):
        for heater in self.nozzles:
            heater.step()
        self.bed.step()
        if len(self.nozzles) == 1:
            return "T:%.2f /%.2f B:%.2f /%.2f @:0 B@:0" % (
                self.nozzle.current, self.nozzle.target, self.bed.current, self.bed.target)
        # Marlin's report of several hotends: the active one first, then each by its number.
        active = self.nozzles[self.tool]
        each = " ".join("T%d:%.2f /%.2f" % (n, h.current, h.target) for n, h in enumerate(self.nozzles))
        return "T:%.2f /%.2f B:%.2f /%.2f %s @:0 B@:0" % (
            active.current, active.target, self.bed.current, self.bed.target, each)

    def hotend(self, tool):
        """The heater of a tool number (the active one when it names none the printer has)."""
        tool = int(tool)
        return self.nozzles[tool] if 0 <= tool < len(self.nozzles) else self.nozzles[self.tool]

    def select_tool(self, tool):
        if 0 <= int(tool) < len(self.nozzles):
            self.tool = int(tool)

    def note(self, command):
        if self.record:
            self.record.write(command + "\n")
        self.accepted += 1
        self.host_action(command)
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
            for heater in self.nozzles:
                heater.target = 0
            self.bed.target = 0
            if not self.args.reset_banner_lost:
                self.banner()
            return True
        return False

    def banner(self):
        """What the firmware prints when it boots, behind the noise the reset left on the line."""
        self.out += bytes.fromhex(self.args.reset_noise)
        self.send("start\necho: External Reset\necho:Marlin fake\n")

    def boot(self, data):
        """--reset-on-open: the board resets as the host opens the port; what arrives while the
        bootloader runs is lost, and the firmware's banner follows. True while `data` is lost."""
        if not self.args.reset_on_open or self.booted:
            return False
        now = time.monotonic()
        if self.boot_start is None:
            if not data:
                return False  # the port is not open yet
            self.boot_start = now
            return True
        if now - self.boot_start < self.args.reset_on_open:
            return True
        self.booted = True
        self.banner()
        self.flush()
        return False

    def host_action(self, command):
        """--action-on: the knob's action once a command carrying the text was accepted; after a pause,
        --action-resume-on: the knob's resume once a command carrying that text was accepted."""
        if self.action_sent and self.args.action_resume_on and self.args.action_resume_on in command:
            self.args.action_resume_on = ""
            self.send("//action:resume\n")
        if self.args.action_on and self.args.action_on in command and not self.action_sent:
            self.action_sent = True
            self.send("//action:%s\n" % self.args.action)

    def knob_file(self):
        """--action-resume-file: the knob's resume once the file exists after the action."""
        path = self.args.action_resume_file
        if self.action_sent and path and os.path.exists(path):
            self.args.action_resume_file = ""
            self.send("//action:resume\n")
            self.flush()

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
            self.hotend(value("T", self.tool)).target = value("S")
        elif re.fullmatch(r"T\d+", word):
            self.select_tool(int(word[1:]))
        elif word == "M140":
            self.bed.target = value("S")
        elif word in ("M109", "M190"):
            heater = self.hotend(value("T", self.tool)) if word == "M109" else self.bed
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
        if self.chance(self.args.spurious_wait):
            self.send("wait\n")

    def arrive(self, raw):
        """A text line as the line buffer and the seeded faults leave it; None when it is lost."""
        if self.args.line_buffer and len(raw) > self.args.line_buffer:
            raw = raw[:self.args.line_buffer]  # what does not fit the buffer is lost
        self.arrivals += 1
        fault = self.targeted(raw.decode("latin-1")) if self.args.target else None
        if fault == "drop" or self.arrivals in self.args.drop_at or self.chance(self.args.drop):
            return None
        if (fault == "corrupt" or self.chance(self.args.corrupt)) and len(raw) > 2:
            at = self.rng.randrange(len(raw))
            raw = raw[:at] + bytes([raw[at] ^ (1 << self.rng.randrange(7)) or 1]) + raw[at + 1:]
        return raw

    def line(self, raw):
        if self.halted:
            return
        self.last_input = time.monotonic()
        self.spoken_to = True
        raw = self.arrive(raw)
        if raw is None:
            return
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
            if star < 0 or text_checksum(body) != checksum:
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
            elif "*" in command:
                # A checksum without a line number (the N damaged): Marlin refuses it and asks for the line.
                self.resend("Error:No Line Number with checksum, Last Line: %d" % self.last, self.last + 1)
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


TCGETS2 = 0x802C542A  # struct termios2: four flags, the line, 19 control characters, input and output speed


def host_speed(fd):
    """The output speed the host set on the line (a pseudo-terminal's master reads its slave's settings)."""
    return struct.unpack_from("I", fcntl.ioctl(fd, TCGETS2, bytes(44)), 40)[0]


def text_checksum(body):
    """The checksum of a text line: the exclusive-or of its bytes before the "*"."""
    checksum = 0
    for b in body.encode("latin-1"):
        checksum ^= b
    return checksum


INTEGER_LETTERS = "NMGTSP"  # read as whole numbers, as the packet carries them; the other letters are floats


def leading_number(text, integer):
    """The number at the start of a word's value as the firmware reads it (0 when there is none)."""
    match = re.match(r"[-+]?\d+" if integer else r"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text)
    if not match:
        return 0
    return int(match.group()) if integer else float(match.group())


def parse_text(body):
    """The fields of a text command (without its checksum), as decode() gives those of a packet: the words
    of the letters a packet carries, and after M117 the rest of the line as its text."""
    fields = {}
    at = 0
    while at < len(body):
        while at < len(body) and body[at] == " ":
            at += 1
        end = body.find(" ", at)
        end = len(body) if end < 0 else end
        word = body[at:end]
        if word == "M117":
            fields["M"] = 117
            fields["text"] = body[end + 1:]
            break
        if word and word[0] in INTEGER_LETTERS + "XYZEFIJRDCHABKLO":
            fields[word[0]] = leading_number(word[1:], word[0] in INTEGER_LETTERS)
        at = end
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


# The EEPROM a Repetier printer reports for M205: position -> (type, value, description); type 0 byte,
# 1 int, 2 long (whole numbers), 3 float. Positions 331 and 335 hold the second extruder's offsets.
EEPROM = {
    0: (0, 1, "Language"),
    3: (3, 80.0, "X-axis steps per mm"),
    129: (3, 12.5, "Z-axis max. feedrate [mm/s]"),
    331: (2, -1219, "Extr.2 X-offset [steps]"),
    335: (2, 37, "Extr.2 Y-offset [steps]"),
}


class Repetier:
    """Repetier firmware's side of the binary protocol, over the Printer's heaters, record and faults."""

    STALL = 0.2  # a started packet not continued, or the line asked for not arriving, for so long
    SKIPS_WHILE_WAITING = 30  # --skip-while-waiting: lines discarded after a request before it asks again

    def __init__(self, printer):
        self.p = printer
        self.args = printer.args
        self.last = 0          # number of the last line received
        self.refusing = False  # a line was refused: later ones are dropped until it arrives
        self.skips_left = 0    # --skip-while-waiting: later lines still to be skipped before asking again
        self.buffer = []       # commands received and not yet executed: (number or None, fields)
        self.judged = False    # the packet at the front of the input had its faults decided
        self.eeprom = dict(EEPROM)
        self.last_data = time.monotonic()
        self.last_wait = time.monotonic()

    def request_resend(self, error, buf):
        """The refusal: the error (if any), "Resend:" with the line expected and "ok"; what waits in
        the serial buffer is dropped."""
        buf.clear()
        self.judged = False
        self.refusing = True
        self.skips_left = self.SKIPS_WHILE_WAITING
        self.p.send((error + "\n" if error else "") + "Resend:%d\nok\n" % (self.last + 1))

    def feed(self, buf):
        """Takes the whole packets of `buf` while the command buffer has room."""
        if buf:
            self.last_data = time.monotonic()
            self.p.last_input = self.last_data
            self.p.spoken_to = True
        while buf and not self.p.halted and len(self.buffer) < self.args.buffer:
            if buf[0] == 0 and not self.judged:
                del buf[0]  # resynchronisation bytes; a packet never starts with zero
                continue
            if not self.judged and not buf[0] & 0x80:
                # Every packet's first byte has bit 7 set, which no text has: a command that begins
                # without it is a text line.
                end = next((i for i, b in enumerate(buf) if b in b"\n\r\0"), None)
                if end is None:
                    return
                raw = bytes(buf[:end])
                del buf[:end + 1]
                self.text_line(raw, buf)
                continue
            n = packet_length(buf)
            if n is None or len(buf) < n:
                return
            if not self.judged:
                # Faults hit the packet as it travels: lost whole, or one bit flipped anywhere,
                # which may change how long the printer takes the packet to be.
                self.judged = True
                self.p.arrivals += 1
                fields = decode(bytes(buf[:n])) if self.args.target else None
                fault = self.p.targeted(describe(fields)) if fields is not None else None
                if fault == "drop" or self.p.arrivals in self.args.drop_at or self.p.chance(self.args.drop):
                    del buf[:n]
                    self.judged = False
                    continue
                if fault == "corrupt" or self.p.chance(self.args.corrupt):
                    at = self.p.rng.randrange(n)
                    buf[at] ^= 1 << self.p.rng.randrange(8)
                continue
            self.judged = False
            packet = bytes(buf[:n])
            del buf[:n]
            fields = decode(packet) if not self.args.line_buffer or n <= self.args.line_buffer else None
            if fields is None:
                self.request_resend("Error:Wrong checksum", buf)
                return
            self.receive(fields, buf)

    def text_line(self, raw, buf):
        """A command as text: "N<line> <command> *<checksum>", line number and checksum (the exclusive-or
        of the bytes before "*") optional, taken like a packet with the same fields."""
        raw = self.p.arrive(raw)
        if raw is None:
            return
        text = raw.decode("latin-1")
        star = text.rfind("*")
        body = text[:star] if star >= 0 else text.split(";", 1)[0]
        if not body.strip():
            return
        if star >= 0:
            if not text[star + 1:].strip().isdigit() or int(text[star + 1:]) != text_checksum(body):
                self.request_resend("Error:Wrong checksum", buf)
                return
        self.receive(parse_text(body), buf)

    def receive(self, fields, buf):
        number = fields.get("N")
        if fields.get("M") == 112:
            if self.p.record:
                self.p.record.write("M112 %.6f\n" % time.monotonic())
            self.p.send("Error:Printer halted. kill() called!\n")
            self.p.halted = True
            self.buffer.clear()
            return
        if fields.get("M") == 110:
            # Takes the line number at once, ahead of the buffer.
            self.last = number if number is not None else 0
            self.refusing = False
            self.skips_left = 0
            self.p.note(describe(fields))
            self.p.send("ok %d\n" % self.last)
            return
        if number is not None:
            if number != (self.last + 1) & 0xFFFF:
                if (self.last - number) & 0xFFFF < 40:
                    self.p.send("skip %d\nok\n" % number)  # received already
                elif self.args.skip_while_waiting:
                    if self.skips_left > 0:
                        self.skips_left -= 1
                        self.p.send("skip %d\nok\n" % number)  # discarded: not the line asked for
                    else:
                        self.request_resend("Error:expected line %d got %d" % (self.last + 1, number), buf)
                elif not self.refusing:
                    self.refusing = True
                    self.p.send("Error:expected line %d got %d\nResend:%d\nok\n" % (self.last + 1, number, self.last + 1))
                return
            self.last = number
            self.refusing = False
            self.skips_left = 0
        self.buffer.append((number, fields))

    def execute_buffered(self):
        """Executes what the buffer holds, each command acknowledged once done."""
        while self.buffer and not self.p.halted:
            number, fields = self.buffer.pop(0)
            self.p.note(describe(fields))
            if self.p.firmware_faults():
                # Halted, or booted again with its line numbers and buffer gone.
                self.buffer.clear()
                if not self.p.halted:
                    self.last = 0
                    self.refusing = False
                return
            self.execute(number, fields)

    def execute(self, number, fields):
        m = fields.get("M")
        g = fields.get("G")
        if m == 105:
            self.p.send(self.p.temps() + "\n")
        elif m in (104, 109):
            self.p.hotend(fields.get("T", self.p.tool)).target = float(fields.get("S", 0))
        elif m is None and g is None and "T" in fields:
            self.p.select_tool(fields["T"])
        elif m in (140, 190):
            self.p.bed.target = float(fields.get("S", 0))
        elif m == 205:
            for position in sorted(self.eeprom):
                kind, value, text = self.eeprom[position]
                shown = "%.3f" % value if kind == 3 else "%d" % value
                self.p.send("EPR:%d %d %s %s\n" % (kind, position, shown, text))
        elif m == 206 and "P" in fields and fields["P"] in self.eeprom:
            kind, _, text = self.eeprom[fields["P"]]
            value = fields.get("X", fields.get("S", 0)) if kind == 3 else fields.get("S", 0)
            self.eeprom[fields["P"]] = (kind, value, text)
        elif g in (0, 1) and self.args.move_time > 0:
            time.sleep(self.args.move_time)
        if m in (109, 190):
            heater = self.p.hotend(fields.get("T", self.p.tool)) if m == 109 else self.p.bed
            while abs(heater.current - heater.target) > 1.0:
                self.p.send(self.p.temps() + "\n")
                self.p.flush()
                time.sleep(0.2)
                self.p.temps()
        if self.p.chance(self.args.lose_ok):
            return
        self.p.send("ok %d\n" % number if number is not None else "ok\n")
        if self.p.chance(self.args.spurious_resend) and number is not None:
            self.p.send("Resend:%d\nok\n" % number)
        if self.p.chance(self.args.spurious_wait):
            self.p.send("wait\n")

    def idle(self, buf):
        """What the firmware says on its own: a resend request when a packet was started and not
        finished, or the line asked for does not come; "wait" once the buffer is empty and nothing
        came for a while."""
        now = time.monotonic()
        if self.p.halted or not self.p.spoken_to:
            return
        waiting = self.skips_left > 0 if self.args.skip_while_waiting else self.refusing
        if (buf or waiting) and now - self.last_data >= self.STALL:
            self.last_data = now
            self.request_resend("", buf)
        if self.args.autoreport and now - self.p.last_report >= self.args.autoreport:
            self.p.last_report = now
            self.p.send(self.p.temps() + "\n")
        wait = self.args.wait_idle
        if wait and not self.buffer and now - self.last_data >= wait and now - self.last_wait >= wait:
            self.last_wait = now
            self.p.send("wait\n")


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
    parser.add_argument("--baud-file", help="the serial speed the host set, rewritten whenever it changes")
    parser.add_argument("--received", help="log of every line as it arrived")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--corrupt", type=float, default=0)
    parser.add_argument("--drop", type=float, default=0)
    parser.add_argument("--lose-ok", type=float, default=0)
    parser.add_argument("--spurious-resend", type=float, default=0)
    parser.add_argument("--zero-bytes", type=float, default=0)
    parser.add_argument("--hangup-after", type=int, default=0)
    parser.add_argument("--heat-rate", type=float, default=1000.0)
    parser.add_argument("--hotends", type=int, default=1, help="nozzles it heats and reports (1 or 2)")
    parser.add_argument("--move-time", type=float, default=0, help="seconds each G0/G1 takes before its ok")
    parser.add_argument("--silent", action="store_true", help="never answer")
    parser.add_argument("--halt-after", type=int, default=0, help="halt once this many commands were accepted")
    parser.add_argument("--halt-text", default="Error:Printer halted. kill() called!")
    parser.add_argument("--reset-after", type=int, default=0, help="restart once this many commands were accepted")
    parser.add_argument("--resend-form", choices=("resend", "rs"), default="resend")
    parser.add_argument("--no-resend-ok", action="store_true", help="no ok after a resend request")
    parser.add_argument("--wait-idle", type=float, default=None,
                        help="send wait after this many idle seconds (Marlin: never, Repetier: 1)")
    parser.add_argument("--spurious-wait", type=float, default=0, help="chance of a wait after an executed command")
    parser.add_argument("--drop-at", default="", help="lose the lines or packets that arrive as these (1, 2, ...)")
    parser.add_argument("--buffer", type=int, default=16, help="Repetier: commands received and not yet executed")
    parser.add_argument("--autoreport", type=float, default=0, help="report temperatures every so many seconds")
    parser.add_argument("--line-buffer", type=int, default=0, help="characters of a line kept (Marlin: 95)")
    parser.add_argument("--skip-while-waiting", action="store_true",
                        help="Repetier: answer later lines with skip while waiting for a resent one")
    parser.add_argument("--garble-reply", default="", help="glue garbage in front of replies that begin with this")
    parser.add_argument("--garble-times", type=int, default=1, help="how many such replies get garbage")
    parser.add_argument("--change-digit", default="", help="change the first digit of the first reply that is this")
    parser.add_argument("--new-digit", default="8", help="what that digit becomes")
    parser.add_argument("--target", default="", help="the lines or packets hit by --target-faults carry this")
    parser.add_argument("--target-faults", default="",
                        help="corrupt, drop or pass for each arrival of a target, in order (e.g. corrupt,drop)")
    parser.add_argument("--reset-noise", default="", help="bytes (hex) in front of the banner of a restart")
    parser.add_argument("--reset-banner-lost", action="store_true", help="a restart's banner does not arrive")
    parser.add_argument("--reset-on-open", type=float, default=0,
                        help="the board resets as the port opens and takes nothing for so many seconds")
    parser.add_argument("--action-on", default="", help="send a host action once a command with this is accepted")
    parser.add_argument("--action", default="pause", help="the host action: pause or cancel")
    parser.add_argument("--action-resume-on", default="",
                        help="after the action, send //action:resume once a command with this is accepted")
    parser.add_argument("--action-resume-file", default="",
                        help="after the action, send //action:resume once this file exists")
    args = parser.parse_args()
    if args.wait_idle is None:
        args.wait_idle = 1.0 if args.mode == "repetier" else 0
    args.drop_at = {int(n) for n in args.drop_at.split(",") if n}
    args.target_faults = [f for f in args.target_faults.split(",") if f]

    master, slave = os.openpty()
    tty.setraw(slave)
    path = make_fixture(args.fixture, os.ttyname(slave))
    os.set_blocking(master, False)
    printer = Printer(args, master)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.mode == "marlin" and not args.silent and not args.reset_on_open:
        printer.send("start\necho: External Reset\necho:Marlin fake\n")
        printer.flush()
    print("READY " + path, flush=True)
    buf = bytearray()
    received = open(args.received, "w", buffering=1, encoding="latin-1") if args.received else None
    talks = args.wait_idle or args.autoreport
    ticks = talks or args.reset_on_open or args.action_resume_file
    repetier = Repetier(printer) if args.mode == "repetier" else None
    baud = None
    while True:
        select.select([master], [], [], 0.02 if ticks or repetier else 1.0)
        if printer.boot(b""):
            try:
                os.read(master, 65536)  # lost to the bootloader
            except (BlockingIOError, OSError):
                pass
            continue
        if talks and args.mode == "marlin":
            printer.idle()
            printer.flush()
        printer.knob_file()
        if repetier and not args.silent:
            repetier.idle(buf)
            printer.flush()
        try:
            data = os.read(master, 65536)
        except BlockingIOError:
            continue
        except OSError:
            time.sleep(0.01)  # no client yet
            continue
        if args.baud_file:
            speed = host_speed(master)
            if speed != baud or not os.path.exists(args.baud_file):
                baud = speed
                with open(args.baud_file, "w") as f:
                    f.write("%d\n" % speed)
        if printer.boot(data):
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
            if received:
                received.write(data.hex() + "\n")
            repetier.feed(buf)
            while repetier.buffer:
                repetier.execute_buffered()
                repetier.feed(buf)  # what waited in the serial buffer for room in the command buffer
        printer.flush()


if __name__ == "__main__":
    main()
