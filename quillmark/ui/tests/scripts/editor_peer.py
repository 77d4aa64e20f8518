#!/usr/bin/python3
"""Stands in for the main program: starts the editor on two pipes under a private Xvfb and checks
what it sends back while a user (xdotool) saves, the peer changes the printer, stops it, closes it.

editor_peer.py PROGRAM SCRATCH_FOLDER [flood]

"flood" runs only the stop under a flood of printer changes (for sanitizer builds).
"""
import json
import os
import queue
import shutil
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 4, "testsupport",
                                "scripts"))
from privatexvfb import start_xvfb  # noqa: E402

FAILURES = []


def check(condition, text):
    if not condition:
        FAILURES.append(text)
        print("FAIL: " + text, flush=True)
    else:
        print("ok: " + text, flush=True)


def frame(name, parameters=None):
    body = {"name": name}
    if parameters is not None:
        body["parameters"] = parameters
    text = json.dumps({"message": body}).encode("utf-8")
    return struct.pack("<I", len(text) + 4) + text


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def read_exact(fd, count):
    data = b""
    while len(data) < count:
        chunk = os.read(fd, count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


class Xvfb:
    def __init__(self):
        self.process, self.display = start_xvfb("1280x800x24", "-noreset")

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Editor:
    """The editor on two pipes, with a thread that collects the messages it sends."""

    def __init__(self, program, display, data_home):
        self.config_home = os.path.join(data_home, "config")
        to_child_read, self.to_child = os.pipe()
        self.from_child, from_child_write = os.pipe()
        # In sanitizer builds memory errors are what counts: the leak check at exit is off, since Mesa's
        # and Qt's plugins, unloaded by then, leave reports that name no module.
        sanitizer = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=data_home, XDG_CONFIG_HOME=self.config_home,
                   QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1", QT_XCB_GL_INTEGRATION="xcb_glx",
                   ASAN_OPTIONS=(sanitizer + ":" if sanitizer else "") + "detect_leaks=0")
        self.process = subprocess.Popen([program, str(to_child_read), str(from_child_write)],
                                        pass_fds=(to_child_read, from_child_write), env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(to_child_read)
        os.close(from_child_write)
        self.display = display
        self.messages = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.stderr = b""
        self.errors = threading.Thread(target=self._errors, daemon=True)
        self.errors.start()

    def _errors(self):
        self.stderr = self.process.stderr.read()

    def _read(self):
        while True:
            head = read_exact(self.from_child, 4)
            if head is None:
                self.messages.put(None)
                return
            (total,) = struct.unpack("<I", head)
            body = read_exact(self.from_child, total - 4)
            if body is None:
                self.messages.put(None)
                return
            self.messages.put(json.loads(body.decode("utf-8"))["message"])

    def send(self, name, parameters=None):
        write_all(self.to_child, frame(name, parameters))

    def next(self, timeout):
        try:
            return self.messages.get(timeout=timeout)
        except queue.Empty:
            return "timeout"

    def answers(self, seconds, wait_first=30.0):
        """The messages of an answer: the first one waited for up to `wait_first` seconds (a sanitizer
        build on a busy machine is slow), then those that follow within `seconds` of it."""
        first = self.next(wait_first)
        if first == "timeout":
            return []
        if first is None:
            return [None]
        return [first] + self.quiet(seconds)

    def quiet(self, seconds):
        """The messages that arrive within `seconds`."""
        got = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            message = self.next(max(0.01, end - time.monotonic()))
            if message != "timeout":
                got.append(message)
                if message is None:
                    break
        return got

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True, timeout=30)

    def window(self):
        # xdotool's search ends with an X error, finding nothing, when a window it looks at goes away
        # meanwhile (windows come and go while the editor starts): it asks again while the editor runs.
        end = time.monotonic() + 30
        while True:
            found = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Profile editor$")
            ids = found.stdout.split()
            if ids or found.returncode == 0 or self.process.poll() is not None or time.monotonic() > end:
                return ids[0] if ids else None
            time.sleep(0.1)

    def key(self, window, keys):
        self.xdotool("windowfocus", "--sync", window)
        time.sleep(0.2)
        self.xdotool("key", "--clearmodifiers", keys)

    def wait(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return "running"

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_child, self.from_child):
            try:
                os.close(fd)
            except OSError:
                pass
        self.errors.join(5)
        errors = self.stderr.decode("utf-8", "replace")
        reported = "ERROR: AddressSanitizer" in errors or "runtime error:" in errors
        check(not reported, "no sanitizer report" + (": " + errors[-3000:] if reported else ""))


def names(messages):
    return [m["name"] if m else None for m in messages]


def database_file(data_home):
    return os.path.join(data_home, "Trevalis", "NordaxBuilder", "Profiles", "fdm.bpprof")


def read_profiles_file(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-16")


def scenario_session(program, display, scratch):
    data_home = os.path.join(scratch, "Prüfung")
    shutil.rmtree(data_home, ignore_errors=True)
    os.makedirs(data_home)
    path = database_file(data_home)
    editor = Editor(program, display, data_home)
    try:
        window = editor.window()
        check(window is not None, "the window shows")
        # The focus goes elsewhere (the root window) before the main program asks for the window.
        root = subprocess.run(["xwininfo", "-root"], env=dict(os.environ, DISPLAY=display), capture_output=True,
                              text=True).stdout.split("Window id: ")[1].split()[0]
        editor.xdotool("windowfocus", str(int(root, 16)))
        time.sleep(0.3)
        check(editor.xdotool("getwindowfocus").stdout.strip() != window, "the window has lost the focus")
        # Without a window manager the editor asks for the focus with the time of the last event it saw,
        # which must be later than the focus change: the pointer passes over its window. The editor reads
        # the pipe and the display apart, so on a busy machine the request can come before it has seen the
        # pointer's events, and the display then refuses the focus as out of date: the pointer passes again
        # and the request is sent again, until the editor has seen a later event (the pointer alone never
        # gives the focus, as checked first).
        def pass_pointer():
            editor.xdotool("mousemove", "--window", window, "40", "300")
            editor.xdotool("mousemove", "--window", window, "60", "310")
            time.sleep(0.3)

        pass_pointer()
        check(editor.xdotool("getwindowfocus").stdout.strip() != window, "the pointer alone gives no focus")
        focus, requests = None, 0
        # A sanitizer build on a busy machine can take seconds to get to each request.
        while focus != window and requests < 6:
            if requests > 0:
                pass_pointer()
            editor.send("Quillmark.ShowWindow")
            requests += 1
            end = time.monotonic() + 10.0
            focus = editor.xdotool("getwindowfocus").stdout.strip()
            while focus != window and time.monotonic() < end:
                time.sleep(0.1)
                focus = editor.xdotool("getwindowfocus").stdout.strip()
        check(focus == window, "ShowWindow activates the window (%s, %s, %d requests)" % (focus, window, requests))

        editor.key(window, "ctrl+s")
        got = editor.answers(2.0)
        check(names(got) == ["Quillmark.ProfileUpdated"], "Ctrl+S sends one profile update: %s" % names(got))
        if got and got[0]:
            check(got[0].get("parameters", {}).get("path") == path,
                  "the update names the file in UTF-8: %r" % got[0].get("parameters"))
        check(os.path.exists(path), "the file is written")

        # The peer writes a file of its own, then tells of a printer change.
        exported = os.path.join(scratch, "peer.bpprof")
        subprocess.run([program, "out:" + exported], env=dict(os.environ, DISPLAY=""), check=True,
                       capture_output=True)
        text = read_profiles_file(exported).replace('Name="Default"', 'Name="Peer Profil ü"')
        with open(path, "wb") as f:
            f.write(text.encode("utf-16"))
        editor.send("Quillmark.PrinterChanged", {"printer": "Unknown printer"})
        time.sleep(1.0)
        editor.key(window, "ctrl+s")
        got = editor.answers(2.0)
        check(names(got) == ["Quillmark.ProfileUpdated"], "the next Ctrl+S saves once: %s" % names(got))
        saved = read_profiles_file(path)
        check('Name="Peer Profil ü"' in saved, "the reloaded profiles are the ones saved")

        for printer in ["x" * (1 << 20), 5, ["a"], {"b": 1}, None]:
            editor.send("Quillmark.PrinterChanged", {"printer": printer})
        time.sleep(1.5)
        check(editor.process.poll() is None, "odd printers only reload")
        editor.key(window, "ctrl+s")
        got = editor.answers(2.0)
        check(names(got) == ["Quillmark.ProfileUpdated"], "still saving after odd printers: %s" % names(got))

        editor.send("System.StopClient.Request")
        start = time.monotonic()
        got = editor.quiet(2.0)
        status = editor.wait(max(0.1, 2.0 - (time.monotonic() - start)))
        check(names(got)[:1] == ["System.StopClient.Response"], "stop is answered: %s" % names(got))
        check(status == 0, "the editor ends with 0 within 2 s after a stop: %s" % status)
    finally:
        editor.close()


def scenario_quit(program, display, scratch):
    data_home = os.path.join(scratch, "quit")
    shutil.rmtree(data_home, ignore_errors=True)
    os.makedirs(data_home)
    editor = Editor(program, display, data_home)
    try:
        window = editor.window()
        check(window is not None, "the window shows again")
        editor.key(window, "ctrl+q")
        got = editor.answers(2.0)
        check(names(got)[:1] == ["System.ClientStopped.Request"] and names(got).count("System.ClientStopped.Request") == 1,
              "Ctrl+Q sends one ClientStopped: %s" % names(got))
        check(editor.wait(2.0) == 0, "the editor ends with 0 after Ctrl+Q")
        # The window's settings go where TrevBuilder keeps its own, under the edition's organisation.
        kept = os.path.join(editor.config_home, "Trevalis", "Quillmark.conf")
        check(os.path.exists(kept), "the editor's settings are in Trevalis/Quillmark.conf")
        check(not os.path.exists(os.path.join(editor.config_home, "Unknown Organization")),
              "no settings under \"Unknown Organization\"")
    finally:
        editor.close()


def scenario_lost(program, display, scratch):
    data_home = os.path.join(scratch, "lost")
    shutil.rmtree(data_home, ignore_errors=True)
    os.makedirs(data_home)
    editor = Editor(program, display, data_home)
    try:
        check(editor.window() is not None, "the window shows for the lost pipe")
        os.close(editor.to_child)
        # It ends at once; a sanitizer build on a busy machine needs longer than a second to tear down.
        start = time.monotonic()
        status = editor.wait(10.0)
        check(status != "running", "closing the peer's end ends the editor within 10 s (%.2f s, %s)"
              % (time.monotonic() - start, status))
    finally:
        editor.close()


def scenario_flood(program, display, scratch):
    data_home = os.path.join(scratch, "flood")
    shutil.rmtree(data_home, ignore_errors=True)
    os.makedirs(data_home)
    editor = Editor(program, display, data_home)
    try:
        check(editor.window() is not None, "the window shows for the flood")
        for i in range(300):
            editor.send("Quillmark.PrinterChanged", {"printer": "P%d" % i})
        editor.send("System.StopClient.Request")
        for i in range(300):
            try:
                editor.send("Quillmark.PrinterChanged", {"printer": "Q%d" % i})
            except OSError:
                break
        got = editor.quiet(5.0)
        # The printer changes queued before the stop are worked off first: a sanitizer build on a busy
        # machine needs a while for 300 of them.
        status = editor.wait(30.0)
        check("System.StopClient.Response" in names(got), "the stop is answered under a flood: %s" % names(got)[:3])
        check(status == 0, "the editor ends cleanly under a flood: %s" % status)
    finally:
        editor.close()


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    xvfb = Xvfb()
    try:
        if len(sys.argv) > 3 and sys.argv[3] == "flood":
            scenario_flood(program, xvfb.display, scratch)
        else:
            scenario_session(program, xvfb.display, scratch)
            scenario_quit(program, xvfb.display, scratch)
            scenario_lost(program, xvfb.display, scratch)
            scenario_flood(program, xvfb.display, scratch)
    finally:
        xvfb.close()
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
