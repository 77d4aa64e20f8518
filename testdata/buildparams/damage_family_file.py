#!/usr/bin/env python3
"""Makes damaged machine-family parameter files from a saved one.

Usage: damage_family_file.py SAVED OUTDIR ROOT KIND
  cuts      SAVED cut after every 97th byte (cut-NNNNNN.xml)
  flips     SAVED with single bits flipped at 60 seeded places (flip-NN.xml)
  nameless  a group whose "Profile" elements have no or an empty "Name"
  numbers   "nan", "1e400" and "-1" in unsigned and integer fields (number-N.xml)
  deep      an unknown element nested 100000 deep (deep.xml)
  profiles  10^6 named "Profile" elements (profiles.xml), KIND naming the group and its content, an
            optional sixth argument another count
  names     10^6 exposure-type "Name" elements (names.xml)
Prints the names of the files written.
"""
import os
import random
import sys

saved, out, root, what = sys.argv[1:5]
os.makedirs(out, exist_ok=True)


def document(children):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Trev:%s xmlns:Trev="urn:Trevalis">' % root +
            children + '</Trev:%s>\n' % root)


def put(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    print(name)


if what == 'cuts':
    data = open(saved, 'rb').read()
    for at in range(97, len(data), 97):
        put('cut-%06d.xml' % at, data[:at])
elif what == 'flips':
    data = open(saved, 'rb').read()
    rng = random.Random(110)
    for i in range(60):
        flipped = bytearray(data)
        at = rng.randrange(len(flipped))
        flipped[at] ^= 1 << rng.randrange(8)
        put('flip-%02d.xml' % i, bytes(flipped))
elif what == 'nameless':
    put('nameless.xml', document('<Shortcuts><Profile><PlatformProfile>x</PlatformProfile></Profile>'
                                 '<Profile Name=""/></Shortcuts><Slicing><Profile ReadOnly="true"/></Slicing>'))
elif what == 'numbers':
    fields = ['<Platform><Profile Name="n"><SupportJumpThreshold>%s</SupportJumpThreshold></Profile></Platform>',
              '<Build><Profile Name="n"><MichelinID>%s</MichelinID></Profile></Build>',
              '<Shortcuts><Profile Name="n"><Platform><SupportJumpThreshold>%s</SupportJumpThreshold></Platform>'
              '</Profile></Shortcuts>',
              '<HatchingStrategies><Profile Name="n"><Hatchings><Distance>%s</Distance></Hatchings></Profile>'
              '</HatchingStrategies>',
              '<ParameterSetDetails><Profile Name="n"><MaterialThickness>%s</MaterialThickness></Profile>'
              '</ParameterSetDetails>',
              '<Scanning><Profile Name="n"><ScanParameters><Hatching><LaserIndex>%s</LaserIndex></Hatching>'
              '</ScanParameters></Profile></Scanning>']
    n = 0
    for field in fields:
        for value in ('nan', '1e400', '-1'):
            put('number-%d.xml' % n, document(field % value))
            n += 1
elif what == 'deep':
    depth = 100000
    put('deep.xml', document('<General/>' + '<Unknown>' * depth + '</Unknown>' * depth))
elif what == 'profiles':
    group, content = {
        'metal': ('Shortcuts', '<PreSlicingProfile>a</PreSlicingProfile><SlicingProfile>b</SlicingProfile>'
                  '<PlatformProfile>c</PlatformProfile>'),
        'slm': ('Shortcuts', ''),
        'baoyan': ('Shortcuts', '<Temperature><TemperatureBed>70</TemperatureBed></Temperature>'),
    }.get(sys.argv[5] if len(sys.argv) > 5 else 'metal')
    with open(os.path.join(out, 'profiles.xml'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Trev:%s xmlns:Trev="urn:Trevalis"><%s>' % (root, group))
        for i in range(int(sys.argv[6]) if len(sys.argv) > 6 else 1000000):
            f.write('<Profile Name="p%07d" ReadOnly="false" CanBeDeleted="true">%s</Profile>' % (i, content))
        f.write('</%s></Trev:%s>\n' % (group, root))
    print('profiles.xml')
elif what == 'names':
    with open(os.path.join(out, 'names.xml'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Trev:%s xmlns:Trev="urn:Trevalis">'
                '<ParameterSetDetails><Default><ExposureTypes>' % root)
        for i in range(1000000):
            f.write('<Name>Exposure%06d</Name>' % i)
        f.write('</ExposureTypes></Default></ParameterSetDetails></Trev:%s>\n' % root)
    print('names.xml')
