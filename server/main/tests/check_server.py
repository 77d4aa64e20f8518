#!/usr/bin/python3
"""Runs the built Fabrivo as a child of a python3 client over pipes and checks its start-up, its
answers and its orderly stop.

Usage: check_server.py FABRIVO
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fabrivo_client import FabrivoClient  # noqa: E402

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        FAILURES.append(what)


def names(items):
    return [m["name"] for _, m in items]


def without_arguments(fabrivo, folder):
    for args in ([], ["5"]):
        run = subprocess.run([fabrivo, *args], cwd=folder, capture_output=True, timeout=30)
        out = run.stdout.decode()
        check(run.returncode == 255, "%d arguments: exit status 255 (got %d)" % (len(args), run.returncode))
        lines = out.splitlines()
        check(len(lines) >= 3 and "Nordax Printers" in lines[0] and "running at : " in lines[1] and
              "not enough parameters" in lines[2], "%d arguments: maker, running at, not enough parameters" % len(args))
        check(not os.path.exists(os.path.join(folder, "fabrivo.log")), "%d arguments: no fabrivo.log" % len(args))


def stop_request(fabrivo, folder):
    client = FabrivoClient(fabrivo, folder, extra_args=("ignored",))
    try:
        client.send("DuzedIzirovora.PrinterInfo.Request")
        seen = client.wait_for("DuzedIzirovora.PrinterInfo.Response")
        info = seen[-1][1]["parameters"]
        check(info == {"name": "Fabrivo", "version_major": 0, "version_minor": 1}, "printer info: %s" % info)
        client.send("System.StopClient.Request")
        seen = client.wait_for("System.StopClient.Response")
        check(names(seen) == ["System.StopClient.Response"], "stop: only its response")
        check(client.wait(10) == 0, "stop: exit status 0")
        out = client.stdout
        order = ["Nordax Printers", "running at : ", "Exe path : ", "Completed message Handler registration."]
        positions = [next((i for i, line in enumerate(out) if key in line), -1) for key in order]
        check(-1 not in positions and positions == sorted(positions), "start-up lines in order: %s" % positions)
    finally:
        client.kill()


def lost_connection(fabrivo, folder):
    client = FabrivoClient(fabrivo, folder)
    try:
        client.send("DuzedIzirovora.PrinterInfo.Request")
        client.wait_for("DuzedIzirovora.PrinterInfo.Response")
        start = time.monotonic()
        client.close_write_end()
        status = client.wait(5)
        check(status == 0 and time.monotonic() - start < 5, "closed write end: exit 0 within 5 s (%.2f s)" %
              (time.monotonic() - start))
        check(any("ConnectionLost" in line for line in client.stdout), "closed write end: ConnectionLost written")
    finally:
        client.kill()


def configure_and_messages(fabrivo, folder):
    database = os.path.join(folder, "printers.xml")
    client = FabrivoClient(fabrivo, folder)
    try:
        client.send("System.Configure.Request", {"oem_data_path": database, "log_file_path": ""})
        seen = client.wait_for("System.Configure.Response")
        check(names(seen) == ["DuzedIzirovora.PrinterList.Response", "System.Configure.Response"],
              "configure: printer list, then its response (%s)" % names(seen))
        printers = seen[0][1]["parameters"]["printer_data"]
        check(len(printers) == 5, "configure: five built-in printers")

        # A job type outside the table and a name outside the registrations reach nothing.
        client.send("DuzedIzirovora.Job.Start", {"job_id": 9, "job_type": 7, "qrx_input_file": "x"})
        client.send("No.Such.Request", {})
        client.send("Printer.State.Response", {"state": 4})
        client.send("DuzedIzirovora.GetParameters.Request", {"duzedizirovora_profile": os.path.join(folder, "none")})
        seen = client.wait_for("DuzedIzirovora.GetParameters.Response")
        check(names(seen) == ["DuzedIzirovora.GetParameters.Response"], "unknown job type and names: nothing sent (%s)"
              % names(seen))
        parameters = seen[-1][1]["parameters"]["parameters"]
        check([p["name"] for p in parameters] == ["Fabrivo.ProfileMaterial", "Fabrivo.ProfileSlice",
                                                  "Fabrivo.ProfileStrategy", "Fabrivo.ProfileSupport"],
              "parameters of an unreadable database: the four kinds in order")
        time.sleep(0.5)
        check(client.receive(0.2) is None, "no Job.Status for job type 7")

        client.send("DuzedIzirovora.Update.PrinterList", {"name": "Mine", "fw": 1, "br": 115200, "rem": False})
        seen = client.wait_for("DuzedIzirovora.PrinterList.Response")
        check(any(p["name"] == "Mine" for p in seen[-1][1]["parameters"]["printer_data"]), "printer added")
        client.send("Printer.Ports.Request")
        client.wait_for("Printer.Ports.Response")
        client.send("System.StopClient.Request")
        client.wait_for("System.StopClient.Response")
        check(client.wait(10) == 0, "configured server: exit status 0")
        check(os.path.exists(database) and os.path.getsize(database) > 0, "printer database saved at exit")
        out = "\n".join(client.stdout)
        check("Unknown job type." in out, "job type 7 logged as unknown")
        with open(os.path.join(folder, "fabrivo.log"), encoding="utf-8", errors="replace") as log:
            text = log.read()
        check("Unknown job type." in text and "Parameter database reading failed." in text,
              "error lines in fabrivo.log")
    finally:
        client.kill()


def main():
    fabrivo = sys.argv[1]
    base = os.environ.get("TEST_TMPDIR") or tempfile.gettempdir()
    for case in (without_arguments, stop_request, lost_connection, configure_and_messages):
        folder = tempfile.mkdtemp(prefix=case.__name__ + "-", dir=base)
        print("--", case.__name__)
        case(fabrivo, folder)
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
