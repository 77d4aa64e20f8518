#!/usr/bin/python3
"""Times "DuzedIzirovora.PrinterInfo.Request" to its response over the pipes (median of 20): against
a python3 child that answers the same frames (the baseline), against the idle Fabrivo, and against
Fabrivo while it generates the G-code of the 200,000-facet torus.

Usage: time_requests.py FABRIVO WRITE_TORUS_PROJECT
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "server", "main", "tests"))
from fabrivo_client import FabrivoClient  # noqa: E402


def time_info(client, count=20):
    times = []
    for _ in range(count):
        start = time.monotonic()
        client.send("DuzedIzirovora.PrinterInfo.Request")
        while True:
            item = client.receive(30)
            if item is None:
                raise SystemExit("no answer")
            if item[1]["name"] == "DuzedIzirovora.PrinterInfo.Response":
                times.append(item[0] - start)
                break
    return times


def main():
    fabrivo, writer = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp(prefix="fabrivo-requests-")
    subprocess.run([writer, folder], check=True)

    baseline = FabrivoClient(os.path.join(HERE, "info_child.py"), folder, interpreter=(sys.executable,))
    base_times = time_info(baseline)
    baseline.close_write_end()
    baseline.wait(10)

    server = FabrivoClient(fabrivo, folder)
    idle_times = time_info(server)
    server.send("System.Configure.Request", {"oem_data_path": os.path.join(folder, "printers.xml"),
                                             "log_file_path": ""})
    server.wait_for("System.Configure.Response")
    server.send("DuzedIzirovora.Update.PrinterList", {"name": "Bench", "fw": 1, "br": 115200, "noz": 1,
                                                      "hbx": 200, "hby": 200, "hbz": 200})
    server.send("DuzedIzirovora.GetParameters.Request",
                {"duzedizirovora_profile": os.path.join(folder, "profiles.bpprof")})
    server.wait_for("DuzedIzirovora.GetParameters.Response")
    parameters = [{"name": key, "selected_value": "B"} for key in
                  ("Fabrivo.ProfileSlice", "Fabrivo.ProfileSupport", "Fabrivo.ProfileStrategy")]
    server.send("DuzedIzirovora.Job.Start", {"job_id": 1, "job_type": 0, "qrx_input_file":
                                             os.path.join(folder, "torus.TrevQRX"),
                                             "output_file": os.path.join(folder, "torus.gcode"),
                                             "selected_printer": "Bench", "selected_materials": ["B"],
                                             "parameters": parameters})
    server.wait_for("Job.Status", 60)
    busy_times = []
    final = None
    for _ in range(20):
        start = time.monotonic()
        server.send("DuzedIzirovora.PrinterInfo.Request")
        while True:
            item = server.receive(60)
            if item is None:
                raise SystemExit("no answer during the job")
            name = item[1]["name"]
            if name == "Job.Status" and item[1]["parameters"].get("status") in (2, 3):
                final = item[1]["parameters"]
            if name == "DuzedIzirovora.PrinterInfo.Response":
                busy_times.append(item[0] - start)
                break
    still_running = final is None
    while final is None:
        item = server.receive(300)
        if item is None:
            break
        if item[1]["name"] == "Job.Status" and item[1]["parameters"].get("status") in (2, 3):
            final = item[1]["parameters"]
    server.send("System.StopClient.Request")
    server.wait_for("System.StopClient.Response")
    server.wait(30)

    def ms(values):
        return "median %.3f ms, max %.3f ms" % (statistics.median(values) * 1000, max(values) * 1000)
    print("baseline python child: " + ms(base_times))
    print("idle Fabrivo:          " + ms(idle_times) + "  (%.2fx the baseline)" %
          (statistics.median(idle_times) / statistics.median(base_times)))
    print("Fabrivo generating:    " + ms(busy_times) + ("  (job still running after the 20 requests)"
                                                       if still_running else "  (job ended during the requests)"))
    print("job final status: %s" % (final or {}).get("status"))
    shutil.rmtree(folder, ignore_errors=True)


main()
