#!/usr/bin/env python3
"""Lists the entries of a structured-file zip container with python's zipfile.

The container writes variant record signatures ("QX" for "PK"); the records found through the
central directory are turned back into standard ones first. Prints the entry names, one a line,
after testing every entry's CRC; exits non-zero when zipfile refuses the archive. With --xml first,
prints instead the bytes of the one entry that is an XML document (a description container holds
exactly one).
"""
import io
import struct
import sys
import zipfile


def standard_archive(path):
    data = bytearray(open(path, "rb").read())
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
    return zipfile.ZipFile(io.BytesIO(bytes(data)))


xml_only = len(sys.argv) > 2 and sys.argv[1] == "--xml"
archive = standard_archive(sys.argv[-1])
bad = archive.testzip()
if bad is not None:
    print("FAIL entry %s" % bad)
    sys.exit(1)
if xml_only:
    names = archive.namelist()
    xml = [n for n in names if archive.read(n).lstrip().startswith(b"<?xml")]
    assert len(xml) == 1, names
    sys.stdout.buffer.write(archive.read(xml[0]))
else:
    for name in archive.namelist():
        print(name)
