#!/usr/bin/python3
"""Runs the power-guard tests of the server's test binary against python3-dbusmock's logind on a
private system bus, then reads the mock's call log: one Inhibit("sleep:idle", ..., "Fabrivo Job
Execution.", "block") per guard. Exit 77 when dbusmock or dbus-daemon is missing."""
import os
import shutil
import subprocess
import sys

try:
    import dbus
    import dbusmock
    from dbusmock import DBusTestCase
except ImportError:
    print("python3-dbusmock is not installed")
    sys.exit(77)
if shutil.which("dbus-daemon") is None:
    print("dbus-daemon is not installed")
    sys.exit(77)

binary = sys.argv[1]
DBusTestCase.start_system_bus()
mock, obj = DBusTestCase.spawn_server_template("logind", {}, stdout=subprocess.DEVNULL)
try:
    env = dict(os.environ, FABRIVO_POWER_GUARD_BUS="1")
    run = subprocess.run([binary, "--gtest_filter=PowerGuardOnBus.*"], env=env)
    calls = obj.GetCalls(dbus_interface=dbusmock.MOCK_IFACE)
    inhibits = [[str(a) for a in call[2]] for call in calls if str(call[1]) == "Inhibit"]
    expected = ["sleep:idle", "Fabrivo", "Fabrivo Job Execution.", "block"]
    print("Inhibit calls:", inhibits)
    ok = run.returncode == 0 and len(inhibits) == 2 and all(args == expected for args in inhibits)
finally:
    mock.terminate()
    mock.wait()
    DBusTestCase.stop_dbus(DBusTestCase.system_bus_pid)
print("power guard check:", "ok" if ok else "FAILED")
sys.exit(0 if ok else 1)
