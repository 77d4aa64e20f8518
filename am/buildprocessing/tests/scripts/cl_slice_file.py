#!/usr/bin/env python3
"""An independent reader and writer of Concept Laser slice files (versions 1 to 5), for the tests.

    cl_slice_file.py parse FILE          prints a JSON summary of the file (exit 1 on a format error)
    cl_slice_file.py write-v4 FILE       writes a version 4 file with one layer
    cl_slice_file.py write-v5 FILE [NAME] writes a version 5 file whose second layer lies in a layer file
    cl_slice_file.py write-sparse FILE   writes a version 5 file whose footer lies at 2**32 + 100
"""
import json
import os
import struct
import sys


class Reader:
    def __init__(self, path):
        self.f = open(path, 'rb')
        self.path = path

    def tag(self, text):
        got = self.f.read(len(text))
        if got != text.encode():
            raise ValueError('expected %r at %d, got %r' % (text, self.f.tell() - len(got), got))

    def i64(self):
        data = self.f.read(8)
        if len(data) != 8:
            raise ValueError('short read at %d' % self.f.tell())
        return struct.unpack('<q', data)[0]

    def byte(self):
        data = self.f.read(1)
        if len(data) != 1:
            raise ValueError('short read')
        return data[0]


def parse_contour(r, v):
    c = {}
    if v == 5:
        r.tag('CONTOUR')
        c['model'], c['area'], c['entity'], c['set'] = r.i64(), r.i64(), r.i64(), r.i64()
    if v >= 4:
        c['closed'] = r.byte()
    n = r.i64()
    c['points'] = [[r.i64(), r.i64()] for _ in range(n)]
    if v == 5:
        r.tag('EO_CONTOUR')
    return c


def parse_border(r, v):
    r.tag('BORDER' if v == 5 else 'NEW_BORDER')
    n = r.i64()
    contours = [parse_contour(r, v) for _ in range(n)]
    if v == 5:
        r.tag('EO_BORDER')
    return contours


def parse_island(r, v):
    r.tag('ISLAND' if v == 5 else 'NEW_ISLAND')
    bounds = [r.i64() for _ in range(4)]
    contours = parse_border(r, v)
    if v == 5:
        r.tag('EO_ISLAND')
    return {'bounds': bounds, 'contours': contours}


def parse_layer(r, v):
    layer = {'at': r.f.tell()}
    r.tag('LAYER' if v == 5 else 'NEW_LAYER')
    layer['z'] = r.i64()
    if v <= 4:
        layer['nx'], layer['ny'] = r.i64(), r.i64()
    layer['border'] = parse_border(r, v)
    if v >= 2:
        layer['compensated'] = parse_border(r, v)
    if v >= 3:
        r.tag('INC_OFFSETS')
        layer['inside'] = [parse_border(r, v) for _ in range(r.i64())]
        layer['outside'] = [parse_border(r, v) for _ in range(r.i64())]
        if v == 5:
            r.tag('EO_INC_OFFSETS')
    if v <= 4:
        quadrants = []
        for _ in range(layer['nx'] * layer['ny']):
            r.tag('NEW_QUADRANT')
            q = {'bounds': [r.i64() for _ in range(4)]}
            if v == 1:
                q['skin'], q['core'] = parse_border(r, v), parse_border(r, v)
            else:
                r.tag('NEW_SKIN')
                q['skin'] = [parse_island(r, v) for _ in range(r.i64())]
                r.tag('NEW_CORE')
                q['core'] = [parse_island(r, v) for _ in range(r.i64())]
            quadrants.append(q)
        layer['quadrants'] = quadrants
        if v == 4:
            r.tag('SUPPORT')
            layer['support'] = parse_border(r, v)
        return layer
    r.tag('SUPPORT')
    layer['support'] = parse_border(r, v)
    r.tag('EO_SUPPORT')
    r.tag('ISLANDS')
    layer['islands'] = [parse_island(r, v) for _ in range(r.i64())]
    r.tag('EO_ISLANDS')
    r.tag('DATA_BLOCKS')
    blocks = []
    for _ in range(r.i64()):
        r.tag('DATA_BLOCK')
        b = {'model': r.i64(), 'area': r.i64(), 'entity': r.i64(), 'set': r.i64()}
        if b['entity'] == 8:
            b['points'] = [[r.i64(), r.i64()] for _ in range(r.i64())]
        else:
            b['sequences'] = [[[r.i64(), r.i64()] for _ in range(r.i64())] for _ in range(r.i64())]
        r.tag('EO_DATA_BLOCK')
        blocks.append(b)
    layer['blocks'] = blocks
    r.tag('EO_DATA_BLOCKS')
    r.tag('EO_LAYER')
    return layer


def parse_footer(r, out):
    r.tag('FOOTER')
    r.tag('FILE_EXTENSION_TABLE')
    files = {}
    for _ in range(r.i64()):
        r.tag('FILE_INFO')
        fid = r.i64()
        name = r.f.read(r.i64()).split(b'\0')[0].decode()
        r.tag('EO_FILE_INFO')
        files[fid] = name
    r.tag('EO_FILE_EXTENSION_TABLE')
    r.tag('LAYER_TABLE')
    table = []
    for _ in range(r.i64()):
        fid, high, low = r.i64(), r.i64(), r.i64()
        table.append([fid, (high << 32) | low])
    r.tag('EO_LAYER_TABLE')
    r.tag('EO_FOOTER')
    out['files'] = {str(k): v for k, v in files.items()}
    out['layer_table'] = table
    return files, table


def parse(path):
    r = Reader(path)
    out = {}
    head = r.f.read(3)
    if head == b'CLS':
        r.tag('HEADER')
    else:
        r.f.seek(0)
    block = r.f.read(256)
    line = block.split(b';')[0].decode('ascii', 'replace')
    prefix = 'CONCEPT Laser Slice File version '
    v = int(line[len(prefix):len(prefix) + 4]) if line.startswith(prefix) else 5
    out['version'] = v
    if v >= 4:
        block += r.f.read(256)
    out['header_bytes'] = len(block)
    if v <= 4:
        layers = []
        size = os.path.getsize(path)
        while r.f.tell() < size:
            layers.append(parse_layer(r, v))
        out['layers'] = layers
        return out
    high, full = r.i64(), r.i64()
    out['footer_high'], out['footer'] = high, full
    r.tag('EO_HEADER')
    r.tag('PARSETS')
    sets = []
    for _ in range(r.i64()):
        r.tag('PARSET')
        index, n = r.i64(), r.i64()
        values = [[r.i64(), r.i64()] for _ in range(n)]
        r.tag('EO_PARSET')
        sets.append({'index': index, 'values': values})
    r.tag('EO_PARSETS')
    out['sets'] = sets
    layers = []
    pos = r.f.tell()
    if r.f.read(6) == b'LAYERS':
        out['layer_count'] = r.i64()
        after = r.f.tell()
        r.f.seek(full)
        files, table = parse_footer(r, out)
        r.f.seek(after)
        readers = {-1: r}
        for fid, at in table:
            if fid not in readers:
                readers[fid] = Reader(os.path.join(os.path.dirname(path), files[fid]))
            lr = readers[fid]
            lr.f.seek(at)
            layer = parse_layer(lr, v)
            layer['file'] = fid
            layers.append(layer)
            if fid == -1:
                pos = r.f.tell()
        r.f.seek(pos)
    else:
        r.f.seek(pos)
    out['layers'] = layers
    r.tag('EO_LAYERS')
    if r.f.tell() != full:
        raise ValueError('footer at %d, expected %d' % (r.f.tell(), full))
    parse_footer(r, out)
    r.tag('EO_CLS')
    if r.f.read(1):
        raise ValueError('bytes after EO_CLS')
    return out


def runs(lengths):
    """Sequence lengths joined by '+', a run of three or more equal ones written as length*count."""
    parts, i = [], 0
    while i < len(lengths):
        j = i
        while j < len(lengths) and lengths[j] == lengths[i]:
            j += 1
        parts.append('%d*%d' % (lengths[i], j - i) if j - i >= 3 else '+'.join([str(lengths[i])] * (j - i)))
        i = j
    return '+'.join(parts)


def summary(out):
    """One line per fact, for the tests to look for."""
    lines = ['version %d' % out['version'], 'header %d' % out['header_bytes']]
    if 'sets' in out:
        lines.append('sets %d' % len(out['sets']))
        lines.append('values %s' % ','.join(str(len(s['values'])) for s in out['sets']))
        lines.append('layer_count %s' % out.get('layer_count', 'none'))
        lines.append('footer %d high %d' % (out['footer'], out['footer_high']))
        lines.append('table %s' % ' '.join('%d@%d' % (f, a) for f, a in out['layer_table']))
        lines.append('files %s' % ' '.join('%s=%s' % kv for kv in sorted(out['files'].items())))
        nsets = len(out['sets'])
    else:
        nsets = None
    lines.append('layers %d' % len(out['layers']))
    for i, layer in enumerate(out['layers']):
        parts = ['layer %d z %d border %d' % (i, layer['z'], len(layer['border']))]
        if 'compensated' in layer:
            parts.append('compensated %d' % len(layer['compensated']))
        if 'inside' in layer:
            parts.append('inside %s' % ','.join(str(len(b)) for b in layer['inside']))
        if 'quadrants' in layer:
            parts.append('quadrants %d' % len(layer['quadrants']))
            if layer['quadrants'] and 'skin' in layer['quadrants'][0]:
                qd = layer['quadrants'][0]
                if isinstance(qd['skin'], list) and qd['skin'] and 'contours' in qd['skin'][0]:
                    parts.append('skin_islands %s' % ','.join(str(len(i['contours'])) for i in qd['skin']))
                else:
                    parts.append('skin_contours %d' % len(qd['skin']))
        if 'support' in layer:
            parts.append('support %d' % len(layer['support']))
        if 'islands' in layer:
            parts.append('islands %s' % ','.join(str(len(i['contours'])) for i in layer['islands']))
            parts.append('bounds %s' % ';'.join(','.join(map(str, i['bounds'])) for i in layer['islands']))
        if 'blocks' in layer:
            descr = []
            for b in layer['blocks']:
                if b['entity'] == 8:
                    descr.append('P%d/%d' % (len(b['points']), b['set']))
                else:
                    descr.append('V%d:%s/%d' % (b['entity'], runs([len(q) for q in b['sequences']]), b['set']))
            parts.append('blocks %s' % ' '.join(descr))
        sets_used = [c['set'] for c in layer['border'] if 'set' in c]
        sets_used += [b['set'] for b in layer.get('blocks', [])]
        if nsets is not None:
            parts.append('sets_ok %d' % all(0 <= k < nsets for k in sets_used))
        lines.append(' '.join(parts))
    return '\n'.join(lines)


# ---- writing ----

def q(value):
    return struct.pack('<q', value)


def header(version):
    text = ('CONCEPT Laser Slice File version %04d;' % version).encode()
    return text + b'\0' * ((512 if version >= 4 else 256) - len(text))


def contour5(points, entity, model=0, area=0, pset=0):
    out = b'CONTOUR' + q(model) + q(area) + q(entity) + q(pset) + b'\x01' + q(len(points))
    for x, y in points:
        out += q(x) + q(y)
    return out + b'EO_CONTOUR'


def border5(contours):
    return b'BORDER' + q(len(contours)) + b''.join(contours) + b'EO_BORDER'


SQUARE = [(0, 0), (100000, 0), (100000, 100000), (0, 100000)]
HOLE = [(20000, 20000), (20000, 80000), (80000, 80000), (80000, 20000)]


def layer5(z, extra_contours=0):
    border = [contour5(SQUARE, 0)] + [contour5(SQUARE, 0) for _ in range(extra_contours)]
    island = b'ISLAND' + q(0) + q(100000) + q(0) + q(100000) + \
        border5([contour5(SQUARE, 5, area=1), contour5(HOLE, 5, area=1)]) + b'EO_ISLAND'
    hatch = b'DATA_BLOCK' + q(0) + q(1) + q(5) + q(1) + q(2) + \
        q(3) + q(0) + q(0) + q(1000) + q(0) + q(1000) + q(1000) + \
        q(2) + q(5000) + q(5000) + q(6000) + q(5000) + b'EO_DATA_BLOCK'
    points = b'DATA_BLOCK' + q(0) + q(0) + q(8) + q(3) + q(2) + q(1) + q(2) + q(3) + q(4) + b'EO_DATA_BLOCK'
    return (b'LAYER' + q(z) + border5(border) + border5([contour5(SQUARE, 1)]) +
            b'INC_OFFSETS' + q(1) + border5([contour5(HOLE, 2)]) + q(0) + b'EO_INC_OFFSETS' +
            b'SUPPORT' + border5([]) + b'EO_SUPPORT' +
            b'ISLANDS' + q(1) + island + b'EO_ISLANDS' +
            b'DATA_BLOCKS' + q(2) + hatch + points + b'EO_DATA_BLOCKS' + b'EO_LAYER')


def parsets(n, pairs=11):
    out = b'PARSETS' + q(n)
    for i in range(n):
        out += b'PARSET' + q(i) + q(pairs) + b''.join(q(k) + q(100 + k) for k in range(pairs)) + b'EO_PARSET'
    return out + b'EO_PARSETS'


def footer(files, table):
    out = b'FOOTER' + b'FILE_EXTENSION_TABLE' + q(len(files))
    for fid, name in files:
        out += b'FILE_INFO' + q(fid) + q(len(name)) + name.encode() + b'EO_FILE_INFO'
    out += b'EO_FILE_EXTENSION_TABLE' + b'LAYER_TABLE' + q(len(table))
    for fid, at in table:
        out += q(fid) + q(at >> 32) + q(at)
    return out + b'EO_LAYER_TABLE' + b'EO_FOOTER' + b'EO_CLS'


def write_v5(path, layer_name=None):
    folder, base = os.path.split(path)
    stem = os.path.splitext(base)[0]
    layer_name = layer_name or stem + '0.clsi'
    with open(os.path.join(folder, layer_name), 'wb') as lf:
        lf.write(layer5(2000))
    main = b'CLS' + b'HEADER' + header(5)
    slot = len(main)
    main += q(0) + q(0) + b'EO_HEADER' + parsets(5) + b'LAYERS' + q(2)
    first = len(main)
    main += layer5(1000) + b'EO_LAYERS'
    foot = len(main)
    main += footer([(1, layer_name)], [(-1, first), (1, 0)])
    main = main[:slot] + q(foot >> 32) + q(foot) + main[slot + 16:]
    with open(path, 'wb') as f:
        f.write(main)


def write_v4(path):
    def contour4(points):
        return b'\x01' + q(len(points)) + b''.join(q(x) + q(y) for x, y in points)

    def border4(contours):
        return b'NEW_BORDER' + q(len(contours)) + b''.join(contours)

    island = b'NEW_ISLAND' + q(0) + q(100000) + q(0) + q(100000) + border4([contour4(SQUARE), contour4(HOLE)])
    layer = (b'NEW_LAYER' + q(500) + q(1) + q(1) + border4([contour4(SQUARE)]) + border4([contour4(SQUARE)]) +
             b'INC_OFFSETS' + q(0) + q(0) +
             b'NEW_QUADRANT' + q(0) + q(2500000) + q(0) + q(2500000) +
             b'NEW_SKIN' + q(1) + island + b'NEW_CORE' + q(0) +
             b'SUPPORT' + border4([]))
    with open(path, 'wb') as f:
        f.write(header(4) + layer)


def write_sparse(path):
    target = 2 ** 32 + 100
    head = b'CLS' + b'HEADER' + header(5)
    # One big set of zero pairs (id 0, value 0) fills the gap sparsely; further small sets and border
    # contours tune the length so that the footer lands on the target.
    for extra_sets in range(16):
        for extra_contours in range(16):
            sets_tail = b''.join(b'PARSET' + q(i + 1) + q(0) + b'EO_PARSET' for i in range(extra_sets))
            layers = b'LAYERS' + q(1) + layer5(1000, extra_contours) + b'EO_LAYERS'
            fixed = len(head) + 16 + len(b'EO_HEADER') + len(b'PARSETS') + 8 + len(b'PARSET') + 16 + \
                len(b'EO_PARSET') + len(sets_tail) + len(b'EO_PARSETS') + len(layers)
            if (target - fixed) % 16 == 0 and target > fixed:
                pairs = (target - fixed) // 16
                with open(path, 'wb') as f:
                    f.write(head + q(target >> 32) + q(target) + b'EO_HEADER')
                    f.write(b'PARSETS' + q(1 + extra_sets) + b'PARSET' + q(0) + q(pairs))
                    f.seek(pairs * 16, 1)
                    f.write(b'EO_PARSET' + sets_tail + b'EO_PARSETS')
                    first = f.tell() + len(b'LAYERS') + 8
                    f.write(layers)
                    assert f.tell() == target
                    f.write(footer([], [(-1, first)]))
                return
    raise SystemExit('no layout fits')


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == 'parse':
        try:
            print(json.dumps(parse(path)))
        except (ValueError, KeyError, OSError, struct.error) as e:
            print('format error: %s' % e)
            return 1
    elif command == 'summary':
        try:
            out = parse(path)
        except (ValueError, KeyError, OSError, struct.error) as e:
            print('format error: %s' % e)
            return 1
        print(summary(out))
    elif command == 'write-v4':
        write_v4(path)
    elif command == 'write-v5':
        write_v5(path, sys.argv[3] if len(sys.argv) > 3 else None)
    elif command == 'write-sparse':
        write_sparse(path)
    else:
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
