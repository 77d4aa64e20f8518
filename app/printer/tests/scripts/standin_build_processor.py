"""A stand-in build processor on the two pipes of the channel: it decodes every frame with json, checks
each message's name, keys and types against the list of what the printer client may send, and plays
scripted answers with the edge cases of the printer client's models.

standin_build_processor.py REPORT READ_FD WRITE_FD

On "System.StopClient.Request" it writes REPORT (JSON: "violations", a list of texts, and "received", the
names in arrival order) and answers with "System.StopClient.Response".
"""
import json
import os
import struct
import sys

INTEGER, REAL, BOOLEAN, STRING = "Integer", "Real", "Boolean", "String"
BOUNDS = {k: REAL for k in ("lbx", "lby", "lbz", "hbx", "hby", "hbz")}

# What the printer client sends: message name -> key -> type.
EXPECTED = {
    "System.StopClient.Request": {},
    "Printer.Ports.Request": {},
    "Printer.Connection.Request": {"connect": BOOLEAN, "port": STRING, "selected_printer": STRING},
    "Nozzle.TargetTemperature.Update.Request": {"target_temperature": INTEGER, "nozzle_index": INTEGER},
    "PlatformBed.TargetTemperature.Update.Request": {"target_temperature": INTEGER},
    "Nozzle.Update.Position.Request": {"nozzle_index": INTEGER, "nozzle_distance": REAL, "nozzle_speed": REAL},
    "PrinterHead.Position.Update.Request": {"printerhead_x_distance": REAL, "printerhead_y_distance": REAL,
                                            "printerhead_z_distance": REAL},
    "PrinterHead.Position.Home.Request": {"printerhead_axis_x": BOOLEAN, "printerhead_axis_y": BOOLEAN,
                                          "printerhead_axis_z": BOOLEAN},
    "Printer.SetFanSpeed.Request": {"fan_speed": REAL},
    "Printer.Execute.ManualCommand": {"gcode": STRING},
    "DuzedIzirovora.EmergencyStop": {},
    "DuzedIzirovora.Monitoring.Request": {"start": BOOLEAN},
    "DuzedIzirovora.PrinterList.Request": {},
    "DuzedIzirovora.Update.PrinterList": dict(
        {"name": STRING, "rem": BOOLEAN, "noz": INTEGER, "swn": BOOLEAN, "ihp": BOOLEAN, "fw": INTEGER,
         "br": INTEGER, "dc": BOOLEAN, "cn": BOOLEAN, "cp": BOOLEAN}, **BOUNDS),
    "Calibration.SettingsList.Request": {"printer": STRING},
    "Calibration.HeaderPosition.Adjust.Request": {"index": INTEGER, "printer_name": STRING},
    "Calibration.FinishCalibration.Request": {"x_index": INTEGER, "y_index": INTEGER, "printer_name": STRING},
}
# Keys the channel's catalogue adds beyond that list, which the server fills itself.
TOLERATED = {"DuzedIzirovora.Update.PrinterList": {"mid": INTEGER}}

STATE_REPORTS = [0, 6, -1, 3, 4, 5, 2]  # all but the last are refused or ignored from connecting/idle
PORTS = ["/dev/ttyUSB0", "/dev/ttyACM1"]
PRINTERS = [  # sent in the order B, A
    {"name": "B", "noz": 1, "swn": False, "ihp": False, "fw": 2, "br": 250000, "dc": True, "cn": False,
     "cp": True, "lbx": 0.0, "lby": 0.0, "lbz": 0.0, "hbx": 300.0, "hby": 300.0, "hbz": 400.0},
    {"name": "A", "noz": 2, "swn": True, "ihp": True, "fw": 1, "br": 115200, "dc": True, "cn": True,
     "cp": True, "lbx": -100.0, "lby": 0.0, "lbz": 0.0, "hbx": 100.0, "hby": 200.0, "hbz": 150.0},
]
CALIBRATION_NAMES = ["../../etc/passwd.gcode", "/etc/abs.gcode", "a\\b.gcode", "plain.gcode"]


def type_ok(kind, value):
    if kind == BOOLEAN:
        return isinstance(value, bool)
    if kind == INTEGER:
        return isinstance(value, int) and not isinstance(value, bool)
    if kind == REAL:
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    return isinstance(value, str)


def check(document, violations):
    if set(document) != {"message"}:
        violations.append("top level keys %r" % sorted(document))
        return None
    body = document["message"]
    name = body.get("name")
    if name not in EXPECTED:
        violations.append("unexpected message %r" % name)
        return name
    parameters = body.get("parameters", {})
    expected = dict(EXPECTED[name], **TOLERATED.get(name, {}))
    for key, kind in EXPECTED[name].items():
        if key not in parameters:
            violations.append("%s: missing %s" % (name, key))
    for key, value in parameters.items():
        if key not in expected:
            violations.append("%s: unknown key %s" % (name, key))
        elif not type_ok(expected[key], value):
            violations.append("%s: %s is %r, not %s" % (name, key, value, expected[key]))
    return name


def frame(name, parameters=None):
    body = {"name": name}
    if parameters is not None:
        body["parameters"] = parameters
    text = json.dumps({"message": body}).encode("utf-8")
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
    report, read_fd, write_fd = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    violations, received = [], []
    calibration = iter(CALIBRATION_NAMES)

    def send(name, parameters=None):
        os.write(write_fd, frame(name, parameters))

    while True:
        head = read_exact(read_fd, 4)
        if head is None:
            return
        (length,) = struct.unpack("<I", head)
        if length < 4 or length > 64 * 1024 * 1024:
            violations.append("bad frame length %d" % length)
            return
        body = read_exact(read_fd, length - 4)
        if body is None:
            return
        try:
            document = json.loads(body.decode("utf-8"))
        except ValueError as error:
            violations.append("not JSON: %s" % error)
            continue
        name = check(document, violations)
        received.append(name)
        parameters = document.get("message", {}).get("parameters", {})
        if name == "Printer.Ports.Request":
            send("Printer.Ports.Response", {"ports": PORTS})
        elif name == "DuzedIzirovora.PrinterList.Request":
            send("DuzedIzirovora.PrinterList.Response", {"printer_data": PRINTERS})
        elif name == "Printer.Connection.Request" and parameters.get("connect"):
            send("Printer.Connection.Response", {"success": True, "connected": True})
            for state in STATE_REPORTS:
                send("Printer.State.Response", {"state": state})
        elif name == "Calibration.SettingsList.Request":
            gcode = next(calibration, "plain.gcode")
            send("Calibration.SettingsList.Response",
                 {"calibration_settings": [{"x": 10.0, "y": 20.0}, {"x": 190.0, "y": 20.0}], "gcode": gcode})
        elif name == "Printer.SetFanSpeed.Request":
            send("Printer.FanSpeed.Update", {"fan_speed": parameters.get("fan_speed", 0)})
        elif name == "System.StopClient.Request":
            with open(report, "w") as out:
                json.dump({"violations": violations, "received": received}, out)
            send("System.StopClient.Response")


main()
