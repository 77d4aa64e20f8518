#!/usr/bin/env python3
"""Prints the single XML member of a description container. The container writes the variant record
signatures ("QX" for "PK"); they are turned back into standard ones through the central directory
before zipfile opens and tests the archive."""
import io
import struct
import sys
import zipfile

data = bytearray(open(sys.argv[1], "rb").read())
end = data.rfind(b"QX\x05\x06")
if end >= 0:
    data[end:end + 2] = b"PK"
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    at = offset
    for _ in range(count):
        assert data[at:at + 4] == b"QX\x01\x02", data[at:at + 4]
        data[at:at + 2] = b"PK"
        n, m, k = struct.unpack_from("<HHH", data, at + 28)
        local = struct.unpack_from("<I", data, at + 42)[0]
        assert data[local:local + 4] == b"QX\x03\x04"
        data[local:local + 2] = b"PK"
        at += 46 + n + m + k
z = zipfile.ZipFile(io.BytesIO(bytes(data)))
assert z.testzip() is None
names = z.namelist()
xml = [n for n in names if z.read(n).lstrip().startswith(b"<?xml")]
assert len(xml) == 1, names
sys.stdout.buffer.write(z.read(xml[0]))
