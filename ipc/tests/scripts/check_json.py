#!/usr/bin/python3
"""Independent checks of the channel's JSON texts and frames with python3's json and struct.

check_json.py parse FILE   every line "case<TAB>text" must parse strictly to the expected document
check_json.py make FILE    writes json.dumps texts, one "case<TAB>text" per line, for the reader
check_json.py frames FILE  FILE holds the frames of the two example messages, back to back
"""
import json
import random
import struct
import sys


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def no_duplicates(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("duplicate keys: %r" % keys)
    return dict(pairs)


def strict_loads(text):
    return json.loads(text, parse_constant=reject_constant, object_pairs_hook=no_duplicates)


def message(message_name, parameters=None, **more):
    body = {"name": message_name}
    parameters = dict(parameters or {}, **more)
    if parameters:
        body["parameters"] = parameters
    return {"message": body}


EXPECTED = {
    "escapes": message("Printer.Execute.ManualCommand", gcode='say "hi" \\ then\nG28\x01\x1f\x7f Düse €'),
    "reals": message("DuzedIzirovora.Monitoring.Temperature.Response", temperature_bed=1234570.0,
                     temperature_nozzle_1=1e-05, temperature_nozzle_2=0.1, temperature_bed_target=210.5,
                     temperature_nozzle_1_target=-1, temperature_nozzle_2_target=12345.7),
    "nan": message("Printer.FanSpeed.Update", fan_speed=None),
    "status": message("Job.Status", {"error_message": "", "estimated": -1, "filament": -1, "job_id": 0,
                                     "message": "", "name": "", "progress": 0, "remaining": -1, "status": 0}),
    "start": message("DuzedIzirovora.Job.Start", {
        "gcode_file": "", "job_id": -7, "job_name": "Teil \U0001F600", "job_type": 3, "output_file": "/tmp/a b.qrx",
        "print_mode": 2, "qrx_input_file": "", "selected_printer": "P", "selected_materials": ["PLA", "", "Düse"],
        "parameters": [{"name": "Fabrivo.ProfileSlice", "selected_value": "fine"},
                       {"name": "Fabrivo.ProfileMaterial", "selected_value": "\t"}]}),
    "stop": message("System.StopClient.Request"),
}


def check_parse(path):
    failures = 0
    seen = set()
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            case, text = line.rstrip("\n").split("\t", 1)
            seen.add(case)
            try:
                document = strict_loads(text)
            except ValueError as error:
                print("%s: %s" % (case, error))
                failures += 1
                continue
            if document != EXPECTED[case]:
                print("%s: %r differs from %r" % (case, document, EXPECTED[case]))
                failures += 1
            parameters = document["message"].get("parameters", {})
            keys = list(parameters)
            if keys != sorted(keys, key=lambda k: k.encode()):
                print("%s: keys not in byte order: %r" % (case, keys))
                failures += 1
    if seen != set(EXPECTED):
        print("cases missing: %r" % sorted(set(EXPECTED) - seen))
        failures += 1
    return failures


def shuffled(document, rng):
    """The same document with the members of every object in a random order."""
    if isinstance(document, dict):
        items = list(document.items())
        rng.shuffle(items)
        return {k: shuffled(v, rng) for k, v in items}
    if isinstance(document, list):
        return [shuffled(v, rng) for v in document]
    return document


def make(path):
    rng = random.Random(72)
    texts = {
        "start": json.dumps(shuffled(EXPECTED["start"], rng), indent=2, ensure_ascii=True),
        "escapes": json.dumps(shuffled(EXPECTED["escapes"], rng), separators=(" , ", " : ")),
        "reals": json.dumps(shuffled(EXPECTED["reals"], rng), indent="\t"),
        # json.dumps never repeats a key; the reader takes the first of repeated keys.
        "duplicates": '{"message": {"name": "Printer.State.Response", "parameters": {"state": 3, "state": 4}},'
                      ' "message": {"name": "Printer.Ports.Request"}}',
        "surrogates": json.dumps(message("CommunicationLog.Update", {"message": "\U0001F600 \u00e9 \u20ac"}),
                                 ensure_ascii=True),
    }
    with open(path, "w", encoding="utf-8") as out:
        for case, text in texts.items():
            # Indented texts span lines; a line end is white space to JSON, so a blank keeps them on one line.
            out.write(case + "\t" + text.replace("\n", " ") + "\n")
    return 0


def check_frames(path):
    data = open(path, "rb").read()
    expected = [b'{"message":{"name":"Printer.State.Response","parameters":{"state":2}}}',
                b'{"message":{"name":"System.StopClient.Request"}}']
    offset = 0
    failures = 0
    for text, size in zip(expected, (74, 52)):
        (length,) = struct.unpack_from("<I", data, offset)
        if length != size or data[offset + 4:offset + length] != text:
            print("frame at %d: length %d, text %r" % (offset, length, data[offset + 4:offset + length]))
            failures += 1
        offset += length
    if offset != len(data):
        print("%d bytes after the frames" % (len(data) - offset))
        failures += 1
    return failures


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    failures = {"parse": check_parse, "make": make, "frames": check_frames}[mode](path)
    print("ok" if failures == 0 else "%d failures" % failures)
    sys.exit(1 if failures else 0)
