#!/usr/bin/env python3
"""Makes damaged copies of QRX project files for the reader's tests.

damage_qrx.py truncate IN OUT      keeps the first half of the bytes
damage_qrx.py flip IN OUT          flips one bit in every 97th byte after the first 64
damage_qrx.py replace IN OUT OLD NEW   replaces the first OLD of a plain XML file by NEW
damage_qrx.py replace-all IN OUT OLD NEW   replaces every OLD
damage_qrx.py duplicate-entry IN OUT NAME   copies the archive with a second entry NAME after the first
damage_qrx.py check-archive IN     zipfile.testzip; exit 0 when every entry is intact
"""
import sys
import zipfile


def main():
    mode = sys.argv[1]
    if mode == "check-archive":
        with zipfile.ZipFile(sys.argv[2]) as archive:
            bad = archive.testzip()
        print("bad entry:", bad)
        return 0 if bad is None else 1
    if mode == "duplicate-entry":
        import warnings
        with zipfile.ZipFile(sys.argv[2]) as source, zipfile.ZipFile(sys.argv[3], "w", zipfile.ZIP_DEFLATED) as out:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # zipfile warns of the repeated name, which is the point
                for info in source.infolist():
                    out.writestr(info, source.read(info))
                    if info.filename == sys.argv[4]:
                        out.writestr(info, source.read(info))
        return 0
    data = open(sys.argv[2], "rb").read()
    if mode == "truncate":
        data = data[: len(data) // 2]
    elif mode == "flip":
        data = bytearray(data)
        for i in range(64, len(data), 97):
            data[i] ^= 0x10
        data = bytes(data)
    elif mode in ("replace", "replace-all"):
        old, new = sys.argv[4].encode(), sys.argv[5].encode()
        if old not in data:
            print("not found:", sys.argv[4])
            return 2
        data = data.replace(old, new, 1 if mode == "replace" else -1)
    open(sys.argv[3], "wb").write(data)
    return 0


sys.exit(main())
