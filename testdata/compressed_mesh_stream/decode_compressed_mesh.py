"""Decodes a compressed mesh stream on its own and compares the triangles with an expected listing.

Usage: decode_compressed_mesh.py STREAM EXPECTED
EXPECTED holds one triangle per line as nine integers (corner coordinates in order), in mesh order.
With a structure block the decoded triangles must come back in exactly that order (by triangle number);
without it, the same triangles up to a rotation of their corners, in any order. Exit code 0 on a match.
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("stream truncated")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def unsigned(self, n):
        return int.from_bytes(self.take(n), "little") if n else 0

    def int32(self):
        # A seed corner's coordinate: little-endian two's complement.
        return struct.unpack("<i", self.take(4))[0]

    def signed(self, n):
        # A coordinate difference: sign and magnitude in n bytes.
        u = self.unsigned(n)
        sign = 1 << (8 * n - 1)
        return sign - u if u & sign else u


class BorderPoint:
    def __init__(self, point):
        self.point = point


def decode(data):
    r = Reader(data)
    version, structure, surfaces_flag, pbytes, tbytes, sbytes = struct.unpack("<i??III", r.take(18))
    if version > 200:
        raise ValueError("newer version")
    numbered = {}
    if structure:
        total = sum(r.unsigned(4) for _ in range(r.unsigned(4)))
    points = []  # point number -> coordinates
    triangles = []  # (triangle number or running index, corners)
    contours = []  # lists of BorderPoint
    state = {"contour": None, "current": None, "stop": None}
    written = 32 if version > 199 else 64

    def shift():
        c, p = state["contour"], state["current"]
        i = c.index(p) + 1
        if i == len(c):
            c = contours[(contours.index(c) + 1) % len(contours)]
            i = 0
        state["contour"], state["current"] = c, c[i]
        if c[i] is state["stop"]:
            state["current"] = None

    def search_current(x):
        c, h = state["contour"], state["current"]
        i = (c.index(h) + 2) % len(c)
        while c[i] is not h:
            if c[i].point == x:
                return c[i]
            i = (i + 1) % len(c)
        return None

    def search_border(x):
        for c in contours:
            for bp in c:
                if bp.point == x:
                    return c, bp
        return None, None

    count = 0
    while True:
        byte = r.unsigned(1)
        if byte == 0xFF:
            break
        kind = byte & 7
        number = count
        if kind != 0:
            if structure:
                number = r.unsigned(tbytes)
            elif sbytes:
                r.unsigned(sbytes)
        if kind == 0:
            shift()
            continue
        if kind == 1:
            corners = []
            for flag in (0x80, 0x10, 0x20):
                if byte & flag:
                    corners.append(r.unsigned(pbytes))
                else:
                    points.append(tuple(r.int32() for _ in range(3)))
                    corners.append(len(points) - 1)
            triangles.append((number, corners))
            count += 1
            contours[:] = [[BorderPoint(p) for p in corners]]
            state["contour"] = contours[0]
            state["current"] = state["stop"] = contours[0][0]
            continue
        c, h = state["contour"], state["current"]
        hi = c.index(h)
        n = c[(hi + 1) % len(c)]
        if kind == 2:
            if byte & written:
                x = r.unsigned(pbytes)
            else:
                w = ((byte >> 3) & 3) + 1
                base = points[h.point]
                points.append(tuple(base[a] + r.signed(w) for a in range(3)))
                x = len(points) - 1
        elif kind in (3, 7):
            x = c[(hi + 2) % len(c)].point
        elif kind == 4:
            x = c[hi - 1].point
        else:
            x = r.unsigned(pbytes)
        pos = byte >> 6 if version >= 200 else 0
        corners = [None] * 3
        corners[pos], corners[(pos + 1) % 3], corners[(pos + 2) % 3] = x, n.point, h.point
        triangles.append((number, corners))
        count += 1
        if kind == 2:
            bp = BorderPoint(x)
            c.insert(hi + 1, bp)
            current = bp
        elif kind == 3:
            after = c[(hi + 2) % len(c)]
            c.remove(n)
            current = after
        elif kind == 4:
            c.remove(h)
            current = n
        elif kind == 5:
            found = search_current(x)
            moved = []
            i = c.index(n)
            while c[i] is not found:
                moved.append(c[i])
                i = (i + 1) % len(c)
            for bp in moved:
                c.remove(bp)
            split = [BorderPoint(x)] + moved
            contours.append(split)
            state["contour"] = split
            current = split[0]
        elif kind == 6:
            other, found = search_border(x)
            f = other.index(found)
            c.insert(hi + 1, BorderPoint(x))
            c[hi + 1:hi + 1] = other[f:] + other[:f]
            current = c[hi + len(other)]
            contours.remove(other)
        else:
            k = contours.index(c)
            following = contours[(k + 1) % len(contours)]
            contours.remove(c)
            if following is c:
                state["contour"], current = None, None
            else:
                state["contour"], current = following, following[0]
        state["current"] = state["stop"] = current
    return [(number, [points[p] for p in corners]) for number, corners in triangles], structure


def canonical(corners):
    first = min(range(3), key=lambda k: corners[k])
    return tuple(corners[(first + k) % 3] for k in range(3))


def main():
    data = open(sys.argv[1], "rb").read()
    expected = []
    for line in open(sys.argv[2]):
        v = [int(t) for t in line.split()]
        if v:
            expected.append((tuple(v[0:3]), tuple(v[3:6]), tuple(v[6:9])))
    decoded, structure = decode(data)
    if structure:
        got = [tuple(c) for _, c in sorted(decoded, key=lambda t: t[0])]
        ok = got == expected
    else:
        ok = sorted(canonical(c) for _, c in decoded) == sorted(canonical(list(t)) for t in expected)
    print("match" if ok else "differ", len(decoded), len(expected))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
