#!/usr/bin/env python3
"""Writes a good layer file and damaged copies of it, from the file formats alone (struct, no project code).

  damaged_layerfiles.py FORMAT FOLDER     FORMAT: cli, cli_short, slc, sli or clf
      writes FOLDER/good.FORMAT and one file per damaged case, and prints the expectations:
        good FILE
        layer Z HATCHES                   (one per layer, z in internal units)
        contour X Y X Y ...               (the layer's closed contours, internal units)
        case NAME FILE header|layer N     (the read must fail, naming the header or layer N)
  damaged_layerfiles.py readcli FILE
      reads a binary CLI file (long and short form) and prints its layers in the form above

Internal units are 10000 per millimetre. Every good file holds three layers of one square (and, in CLI, one
hatch line); the damaged copies patch or cut the good bytes at offsets recorded while writing them.
"""
import struct
import sys

IE = 10000
LAYERS = 3
SQUARE = [(100, 100), (500, 100), (500, 500), (100, 500)]  # file steps of 100 internal units
NAN = float("nan")
INF = float("inf")
FLT_MAX = 3.4028234663852886e38


class Image:
    """Bytes with the offsets of named fields, so that damage can be placed exactly."""

    def __init__(self):
        self.data = bytearray()
        self.at = {}

    def put(self, fmt, *values, name=None):
        if name:
            self.at[name] = len(self.data)
        self.data += struct.pack("<" + fmt, *values)

    def mark(self, name):
        self.at[name] = len(self.data)


def patched(image, name, fmt, *values):
    data = bytearray(image.data)
    struct.pack_into("<" + fmt, data, image.at[name], *values)
    return bytes(data)


def cut(image, name, extra=0):
    return bytes(image.data[: image.at[name] + extra])


# ---- CLI ----
def cli_header(units="00000000.010000", extra=""):
    return ("$$HEADERSTART\n$$BINARY\n$$UNITS/%s\n$$VERSION/200\n$$LABEL/1,part1\n%s$$LAYERS/000003\n"
            "$$HEADEREND" % (units, extra)).encode()


def cli(short, z_of=lambda i: 10 * (i + 1)):
    im = Image()
    im.data += cli_header()
    v, i = ("H", "H") if short else ("f", "i")
    for k in range(LAYERS):
        im.put("H", 128 if short else 127, name="layer%d" % k)
        im.put(v, z_of(k), name="z%d" % k)
        im.put("H", 129 if short else 130, name="poly%d" % k)
        im.put(i, 1)
        im.put(i, 1, name="dir%d" % k)
        im.put(i, len(SQUARE), name="count%d" % k)
        im.mark("points%d" % k)
        for x, y in SQUARE:
            im.put(v + v, x, y)
        im.put("H", 131 if short else 132, name="hatch%d" % k)
        im.put(i, 1)
        im.put(i, 1, name="hatches%d" % k)
        im.put(v * 4, 120, 200, 480, 200, name="hatchend%d" % k)
    return im


def cli_cases(short):
    good = cli(short)
    cases = [
        ("points_cut", cut(good, "points1", 6), "layer 2"),
        # the byte left behind layer 2 is a command of that layer that is cut off
        ("layer_command_cut", cut(good, "layer2", 1), "layer 2"),
        ("z_cut", cut(good, "z2", 1), "layer 3"),
        ("unknown_command", patched(good, "poly1", "H", 200), "layer 2"),
        ("equal_z", bytes(cli(short, lambda i: 10 * min(i + 1, 2)).data), "layer 3"),
    ]
    if short:
        cases += [
            ("count_max", patched(good, "count1", "H", 0xFFFF), "layer 2"),
            ("direction_7", patched(good, "dir1", "H", 7), "layer 2"),
            ("hatch_count_max", patched(good, "hatches1", "H", 0xFFFF), "layer 2"),
        ]
        return good, cases
    cases += [
        ("count_int_max", patched(good, "count1", "i", 2**31 - 1), "layer 2"),
        ("count_minus_one", patched(good, "count1", "i", -1), "layer 2"),
        ("count_int_min", patched(good, "count1", "i", -(2**31)), "layer 2"),
        ("hatch_count_int_max", patched(good, "hatches1", "i", 2**31 - 1), "layer 2"),
        ("hatch_count_negative", patched(good, "hatches1", "i", -5), "layer 2"),
        ("direction_7", patched(good, "dir1", "i", 7), "layer 2"),
        ("point_nan", patched(good, "points1", "f", NAN), "layer 2"),
        ("point_inf", patched(good, "points1", "f", INF), "layer 2"),
        ("point_flt_max", patched(good, "points1", "f", FLT_MAX), "layer 2"),
        ("hatch_nan", patched(good, "hatchend1", "f", NAN), "layer 2"),
        ("z_nan", patched(good, "z1", "f", NAN), "layer 2"),
        ("z_minus_inf", patched(good, "z1", "f", -INF), "layer 2"),
        ("units_negative", cli_header("-0.010000") + bytes(good.data[len(cli_header()):]), "header"),
        ("binary_only_in_label", cli_header().replace(b"$$BINARY\n", b"") .replace(
            b"part1", b"part1$$BINARY") + bytes(good.data[len(cli_header()):]), "header"),
    ]
    return good, cases


def cli_expect():
    return [(1000 * (k + 1), [[(100 * x, 100 * y) for x, y in SQUARE]], 1) for k in range(LAYERS)]


def read_cli(path):
    data = open(path, "rb").read()
    end = data.index(b"$$HEADEREND") + len(b"$$HEADEREND")
    header = data[:end].decode("latin-1")
    units = float(header.split("$$UNITS/")[1].split()[0].replace(",", "."))
    step = IE * units
    pos, layers = end, []

    def take(fmt):
        nonlocal pos
        values = struct.unpack_from("<" + fmt, data, pos)
        pos += struct.calcsize("<" + fmt)
        return values

    while pos < len(data):
        (code,) = take("H")
        if code in (127, 128):
            (z,) = take("f" if code == 127 else "H")
            layers.append([round(z * step), [], 0])
        elif code in (129, 130):
            i, v = ("H", "H") if code == 129 else ("i", "f")
            _, direction, n = take(i * 3)
            points = take(v * (2 * n))
            ring = [(round(points[2 * k] * step), round(points[2 * k + 1] * step)) for k in range(n)]
            # A closed polyline ends on its first point; the contour holds it once.
            if len(ring) > 1 and ring[0] == ring[-1]:
                ring.pop()
            if direction in (0, 1):
                layers[-1][1].append(ring)
        elif code in (131, 132):
            i, v = ("H", "H") if code == 131 else ("i", "f")
            _, n = take(i * 2)
            take(v * (4 * n))
            layers[-1][2] += n
        else:
            raise SystemExit("unknown command %d at byte %d" % (code, pos - 2))
    return [tuple(layer) for layer in layers]


# ---- SLC ----
def slc(z_of=lambda k: 0.1 * (k + 1)):
    im = Image()
    im.data += b"-SLCVER 2.0 -UNIT MM -TYPE WEB -PACKAGE PYTHON -EXTENTS 0,0 0,0 0,0\r\n\x1a"
    im.data += bytes(256)
    im.put("B", 1)
    im.put("4f", 0.0, 0.1, 0.1, 0.0)
    for k in range(LAYERS):
        im.put("f", z_of(k), name="z%d" % k)
        im.put("I", 1, name="boundaries%d" % k)
        im.put("2I", len(SQUARE) + 1, 0, name="vertices%d" % k)
        im.mark("points%d" % k)
        for x, y in SQUARE + SQUARE[:1]:
            im.put("2f", x / 100.0, y / 100.0)
    im.put("f", 0.4, name="endz")
    im.put("I", 0xFFFFFFFF, name="end")
    return im


def slc_cases():
    good = slc()
    return good, [
        ("vertices_cut", cut(good, "points1", 12), "layer 2"),
        ("second_layer_cut", cut(good, "z1", 6), "layer 2"),
        ("no_end_mark", cut(good, "endz"), "layer 4"),
        ("boundaries_int_max", patched(good, "boundaries1", "I", 2**31 - 1), "layer 2"),
        ("vertices_max", patched(good, "vertices1", "I", 0xFFFFFFFE), "layer 2"),
        ("vertex_nan", patched(good, "points1", "f", NAN), "layer 2"),
        ("vertex_flt_max", patched(good, "points1", "f", FLT_MAX), "layer 2"),
        ("z_inf", patched(good, "z1", "f", INF), "layer 2"),
        ("equal_z", bytes(slc(lambda k: 0.1 * min(k + 1, 2)).data), "layer 3"),
    ]


def mm_expect():
    return [(1000 * (k + 1), [[(100 * x, 100 * y) for x, y in SQUARE]], 0) for k in range(LAYERS)]


# ---- SLI ----
def sli_header(res=b"100"):
    return b"!SLICE= -VER 3.822 -RES " + res + b" -SCL 1.000000 -ZS 10 -HX 0 -HY 0 -MM -SLA 250" \
        b"\r\n\x1a\x01\x02\x01\x02\x03\x04\x7f"


def sli(z_of=lambda k: 10 * (k + 1)):
    im = Image()
    im.data += sli_header()
    for k in range(LAYERS):
        im.put("B", 0, name="layer%d" % k)
        im.put("H", z_of(k), name="z%d" % k)
        im.put("B", 1, name="type%d" % k)
        im.put("H", 4 * len(SQUARE), name="count%d" % k)
        im.mark("values%d" % k)
        for a in range(len(SQUARE)):
            (x1, y1), (x2, y2) = SQUARE[a], SQUARE[(a + 1) % len(SQUARE)]
            im.put("4H", x1, y1, x2, y2)
    return im


def sli_cases():
    good = sli()
    body = bytes(good.data[len(sli_header()):])
    return good, [
        ("record_type_13", patched(good, "type1", "B", 13), "layer 2"),
        ("record_type_255", patched(good, "type1", "B", 255), "layer 2"),
        ("count_cut", cut(good, "count1", 1), "layer 2"),
        ("values_cut", cut(good, "values1", 6), "layer 2"),
        ("count_max", patched(good, "count1", "H", 0xFFFF), "layer 2"),
        ("layer_type_7", patched(good, "layer1", "B", 7), "layer 2"),
        ("equal_z", bytes(sli(lambda k: 10 * min(k + 1, 2)).data), "layer 3"),
        ("resolution_65537", sli_header(b"65537") + body, "header"),
        ("resolution_5000_digits", sli_header(b"1" * 5000) + body, "header"),
    ]


# ---- CLF ----
def lf(v, forced=False):
    n = 7 if forced else 0
    if not forced:
        while (v >> (8 * n)) >= 32:
            n += 1
    return bytes([(n << 5) | (v >> (8 * n))]) + bytes((v >> (8 * i)) & 0xFF for i in range(n - 1, -1, -1))


def section(ident, body, forced=False):
    return lf(ident) + lf(len(body), forced) + body


def clf(z_of=lambda k: 0.1 * (k + 1), with_z=lambda k: True):
    """Header, layers, seek table, end; the coordinates of each layer are recorded for the damage."""
    im = Image()
    header_body = (section(0, b"Arcam Layer File\0") + section(1, lf(1) + lf(0)) + section(2, lf(LAYERS)))
    seek_at = len(section(0, header_body + section(5, bytes(8), True)))
    layers, positions = [], []
    for k in range(LAYERS):
        ring = SQUARE + SQUARE[:1]
        polygon = section(0, lf(0)) + section(1, lf(0)) + section(3, lf(len(ring)))
        cluster = section(0, lf(1)) + section(1, lf(0)) + section(2, polygon)
        coordinates = b"".join(struct.pack("<2f", x / 100.0, y / 100.0) for x, y in ring)
        z = section(0, struct.pack("<f", z_of(k))) if with_z(k) else b""
        body = z + section(2, cluster) + section(3, coordinates)
        layers.append((section(2, body), len(section(2, body)) - len(coordinates)))
    position = seek_at
    for block, _ in layers:
        positions.append(position)
        position += len(block)
    table_at = position
    head = section(0, header_body + lf(5) + lf(8, True) + lf(table_at, True))
    assert len(head) == seek_at
    im.data += head
    for k, (block, coordinates_at) in enumerate(layers):
        im.at["layer%d" % k] = len(im.data)
        im.at["points%d" % k] = len(im.data) + coordinates_at
        im.data += block
    entries = b"".join(section(0, section(0, struct.pack("<f", z_of(k))) + section(1, lf(positions[k])))
                       for k in range(LAYERS))
    im.data += section(1, entries)
    im.data += section(3, b"")
    return im


def clf_cases():
    good = clf()
    return good, [
        ("point_nan", patched(good, "points1", "f", NAN), "layer 2"),
        ("point_inf", patched(good, "points1", "f", INF), "layer 2"),
        ("point_1e30", patched(good, "points1", "f", 1e30), "layer 2"),
        ("no_z", bytes(clf(with_z=lambda k: k != 1).data), "layer 2"),
        ("equal_z", bytes(clf(lambda k: 0.1 * min(k + 1, 2)).data), "layer 3"),
    ]


FORMATS = {
    "cli": (lambda: cli_cases(False), cli_expect),
    "cli_short": (lambda: cli_cases(True), cli_expect),
    "slc": (slc_cases, mm_expect),
    "sli": (sli_cases, mm_expect),
    "clf": (clf_cases, mm_expect),
}


def print_layers(layers):
    for z, contours, hatches in layers:
        print("layer %d %d" % (z, hatches))
        for ring in contours:
            print("contour " + " ".join("%d %d" % p for p in ring))


def main():
    if sys.argv[1] == "readcli":
        print_layers(read_cli(sys.argv[2]))
        return
    name, folder = sys.argv[1], sys.argv[2]
    make, expect = FORMATS[name]
    good, cases = make()
    path = "%s/good.%s" % (folder, name)
    open(path, "wb").write(bytes(good.data))
    print("good " + path)
    print_layers(expect())
    for what, data, fails in cases:
        path = "%s/%s.%s" % (folder, what, name)
        open(path, "wb").write(data)
        print("case %s %s %s" % (what, path, fails))


if __name__ == "__main__":
    main()
