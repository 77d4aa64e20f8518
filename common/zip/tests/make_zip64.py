import os, struct, sys, zipfile

# make_zip64.py KIND FOLDER OUT NAME:METHOD...
# Writes the files FOLDER/0, FOLDER/1, ... as the named entries (METHOD "stored" or "deflated") with
# python's zipfile into the archive OUT, with Zip64 records of the KIND:
#   local        Zip64 local headers (force_zip64), plain central directory
#   central      every size and non-zero offset in the Zip64 extra fields of the central headers, and a
#                Zip64 end record (as lib3mf writes its packages)
#   end          a Zip64 end record, plain headers
#   prefixed     as central, written behind other bytes
#   alternative  as central, with the local, central and end signatures beginning with "QX"
#   damaged WHAT as central, with one Zip64 value of the second entry or of the end record damaged
# For the kinds that are not damaged it prints, for each entry, "name compressed-size 1" when its
# central header has a Zip64 extra field ("0" when not), and "zip64-end" when there is a Zip64 end record.
kind, folder, out = sys.argv[1:4]
entries = [a.rsplit(':', 1) for a in sys.argv[4:]]
methods = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED}

if kind in ('central', 'prefixed', 'alternative') or kind.startswith('damaged '):
    zipfile.ZIP64_LIMIT = 0  # every size and offset but a zero one goes to the Zip64 extra fields
if kind == 'end':
    zipfile.ZIP_FILECOUNT_LIMIT = 0  # a Zip64 end record, plain central headers
mode = 'w'
if kind == 'prefixed':
    with open(out, 'wb') as f:
        f.write(b'#!/bin/sh\nexit 0\n' * 3)
    mode = 'a'
with zipfile.ZipFile(out, mode) as z:
    for i, (name, method) in enumerate(entries):
        data = open(os.path.join(folder, str(i)), 'rb').read()
        info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
        info.compress_type = methods[method]
        with z.open(info, 'w', force_zip64=(kind != 'end')) as f:
            f.write(data)

data = bytearray(open(out, 'rb').read())
end64 = data.rfind(b'PK\x06\x06')
if kind.startswith('damaged '):
    damage = kind[len('damaged '):]
    # The second entry's central header and its Zip64 field: sizes and offset, in that order.
    start = struct.unpack_from('<Q', data, end64 + 48)[0]
    central = data.index(b'PK\x01\x02', start)
    central = data.index(b'PK\x01\x02', central + 4)
    name_length, extra_length = struct.unpack_from('<HH', data, central + 28)
    extra = central + 46 + name_length
    assert struct.unpack_from('<HH', data, extra) == (1, 24)
    values = extra + 4
    n = len(data)
    edits = {
        'compressed size past the file': (values + 8, '<Q', n),
        'compressed size past 4 GiB': (values + 8, '<Q', 1 << 40),
        'uncompressed size past 4 GiB': (values, '<Q', 1 << 40),
        'offset past the end': (values + 16, '<Q', n + 100),
        'offset of 2 to the 63': (values + 16, '<Q', 1 << 63),
        'offset without a local header': (values + 16, '<Q', 1),
        'field shorter than its values': (extra + 2, '<H', 16),
        'field past the extra field': (extra + 2, '<H', 200),
        'field missing': (extra, '<H', 0x5555),
        'end record offset past the end': (end64 + 48, '<Q', n + 10),
        'end record directory larger than the file': (end64 + 40, '<Q', 1 << 40),
    }
    at, form, value = edits[damage]
    struct.pack_into(form, data, at, value)
    open(out, 'wb').write(data)
else:
    with zipfile.ZipFile(out) as z:
        for info in z.infolist():
            print(info.filename, info.compress_size, int(info.extra[:2] == b'\x01\x00'))
    if end64 >= 0:
        print('zip64-end')
    if kind == 'alternative':
        for signature in (b'\x03\x04', b'\x01\x02', b'\x05\x06'):
            data = data.replace(b'PK' + signature, b'QX' + signature)
        open(out, 'wb').write(data)
