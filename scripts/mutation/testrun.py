"""The CTest tests that exercise a library, read from CTest itself, and their runs against a mutant's
library (LD_LIBRARY_PATH, which the binaries' RUNPATH lets win), each in a scratch folder of its own."""
import hashlib
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import time

NAME = re.compile(r"[A-Za-z0-9_.+-]+")


class Graph:
    """Who links whom, from the link graph that configuring writes (layers.txt)."""

    def __init__(self, path):
        self.links = {}
        raw = {}
        with open(path, encoding="utf-8") as graph:
            for line in graph.read().splitlines():
                fields = line.split("\t")
                if fields[0] == "target" and len(fields) >= 6:
                    raw[fields[1]] = fields[4] + ";" + fields[5]
        for name, links in raw.items():
            # A link declared in another folder carries a marker, "<name>::@(<folder>)".
            words = set(NAME.findall(links.replace("::@", " ")))
            self.links[name] = {w for w in words if w in raw and w != name}

    def closure(self, target):
        seen, pending = set(), [target]
        while pending:
            for linked in self.links.get(pending.pop(), ()):
                if linked not in seen:
                    seen.add(linked)
                    pending.append(linked)
        return seen

    def users_of(self, library):
        return {t for t in self.links if library in self.closure(t)}


class Test:
    def __init__(self, record):
        self.name = record["name"]
        self.command = record.get("command") or []
        properties = {p["name"]: p["value"] for p in record.get("properties", [])}
        self.labels = properties.get("LABELS", [])
        self.environment = properties.get("ENVIRONMENT", [])
        self.directory = properties.get("WORKING_DIRECTORY")
        self.locks = properties.get("RESOURCE_LOCK", [])
        self.will_fail = bool(properties.get("WILL_FAIL"))
        self.skip_code = properties.get("SKIP_RETURN_CODE")
        # Tests that time the machine, fixtures' setups and cleanups, disabled ones: not run here.
        self.runnable = bool(self.command) and not properties.get("RUN_SERIAL") and not properties.get("DISABLED") \
            and "FIXTURES_SETUP" not in properties and "FIXTURES_CLEANUP" not in properties
        self.seconds = None


def read_tests(build):
    done = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True, capture_output=True,
                          text=True)
    return names_apart([Test(t) for t in json.loads(done.stdout)["tests"]])


def names_apart(tests):
    """CTest keeps test names apart per folder only: the same name in a second folder gets "#2", and so on,
    so that the times and outcomes kept by name stay each test's own."""
    seen = {}
    for test in tests:
        count = seen.get(test.name, 0) + 1
        seen[test.name] = count
        if count > 1:
            test.name = "%s#%d" % (test.name, count)
    return tests


def tests_of(library, tests, graph, build, own_only):
    """The library's own tests first, then those of every target that links it (by label, or by a test
    binary that links it)."""
    users = {library} if own_only else {library} | graph.users_of(library)
    chosen = []
    for test in tests:
        if not test.runnable:
            continue
        binary = os.path.basename(test.command[0])
        links = binary == library + ".Tests" or (not own_only and binary in graph.links and
                                                 library in graph.closure(binary))
        if links or users & set(test.labels):
            chosen.append(test)
    return chosen


class Displays:
    """An X server (Xvfb) of its own for each test run at a time, so that the view tests, which take one
    display at a time (a new window takes the keyboard from the others: their RESOURCE_LOCK "...Display"),
    run for several mutants at once. Without Xvfb, every test gets the DISPLAY this run was given."""

    def __init__(self, count):
        self.servers = []
        self.free = queue.Queue()
        if shutil.which("Xvfb") is None:
            return
        for _ in range(count):
            read, write = os.pipe()
            server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-noreset",
                                       "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
            os.close(read)
            self.servers.append(server)
            if number.strip():
                self.free.put(":" + number.decode().strip())

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for server in self.servers:
            server.terminate()
        for server in self.servers:
            server.wait()

    @property
    def private(self):
        """Whether each test runs on a display of its own."""
        return bool(self.servers)

    def take(self):
        return self.free.get() if self.servers else None

    def give_back(self, display):
        if display is not None:
            self.free.put(display)


def shared_locks(test, displays):
    """The RESOURCE_LOCKs that hold across displays: a display's own lock is held by holding the display."""
    return [lock for lock in test.locks if not (displays.private and lock.endswith(".Display"))]


def run_test(test, folder, library_folder, timeout, displays):
    """'passed', 'failed' or 'timed out', and the seconds it took."""
    # A short name: the programs' sockets live in TMPDIR, and a socket's path has at most 107 bytes.
    scratch = os.path.join(folder, "tmp", hashlib.sha1(test.name.encode()).hexdigest()[:10]) + "/"
    os.makedirs(scratch, exist_ok=True)
    env = dict(os.environ)
    for assignment in test.environment:
        key, _, value = assignment.partition("=")
        env[key] = value
    env["TEST_TMPDIR"] = scratch
    env["TMPDIR"] = scratch
    env["TREV_SCREENSHOT_DIR"] = os.path.join(folder, "screenshots")
    if library_folder:
        env["LD_LIBRARY_PATH"] = library_folder + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
    display = displays.take()
    if display:
        env["DISPLAY"] = display
        env.pop("XAUTHORITY", None)
    try:
        started = time.monotonic()
        process = subprocess.Popen(test.command, cwd=test.directory, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            code = process.wait(timeout=timeout)
            outcome = None
        except subprocess.TimeoutExpired:
            outcome = "timed out"
        # What the test started and left behind ends with it.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except OSError:
            pass
        process.wait()
        seconds = time.monotonic() - started
    finally:
        displays.give_back(display)
    if outcome:
        return outcome, seconds
    passed = code == 0 or (test.skip_code is not None and code == int(test.skip_code))
    if test.will_fail:
        passed = not passed
    return ("passed" if passed else "failed"), seconds


def timeout_of(test):
    """Three times the test's own time, and at least ten seconds more, so that a loaded machine does not
    count a slow run as a hang."""
    return max(3 * test.seconds, test.seconds + 10)
