#!/usr/bin/env python3
"""Runs stl2gcode on a plate with three holes and on two separate cubes and checks the order of the
toolpaths in the G-code.

    check_order.py STL2GCODE [--report-travel]

Checks: every toolpath block (a '; KIND' comment up to the next one) extrudes, except the seam travel of a
contour (a block of travels only, as the writer marks it with its contour's comment); in the middle layer the
travel is at most 1.5 times a nearest-neighbour tour of the same blocks, entered at either end. The print
time estimate of gcode_stats is checked on a small hand-made file. With --report-travel the travel figures
are printed but do not fail the run. Exit status 0 when every check holds.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
import gcode_stats  # noqa: E402

CELL = 5.0  # mm, the grid of the extruded masks

# '#' is material: a 40 x 20 mm plate with three 5 mm holes, and two 10 mm cubes 10 mm apart.
PLATE = ['########',
         '#.##.#.#',
         '########',
         '########']
CUBES = ['##..##',
         '##..##']


def write_extruded_mask(path, mask, height):
    """A closed mesh of the mask's cells extruded from z = 0 to height, as binary STL."""
    rows = len(mask)
    filled = {(i, rows - 1 - j) for j, row in enumerate(mask) for i, c in enumerate(row) if c == '#'}
    facets = []

    def quad(a, b, c, d):
        facets.append((a, b, c))
        facets.append((a, c, d))

    for (i, j) in filled:
        x0, y0, x1, y1 = i * CELL, j * CELL, (i + 1) * CELL, (j + 1) * CELL
        quad((x0, y0, 0), (x0, y1, 0), (x1, y1, 0), (x1, y0, 0))
        quad((x0, y0, height), (x1, y0, height), (x1, y1, height), (x0, y1, height))
        if (i - 1, j) not in filled:
            quad((x0, y0, 0), (x0, y0, height), (x0, y1, height), (x0, y1, 0))
        if (i + 1, j) not in filled:
            quad((x1, y0, 0), (x1, y1, 0), (x1, y1, height), (x1, y0, height))
        if (i, j - 1) not in filled:
            quad((x0, y0, 0), (x1, y0, 0), (x1, y0, height), (x0, y0, height))
        if (i, j + 1) not in filled:
            quad((x0, y1, 0), (x0, y1, height), (x1, y1, height), (x1, y1, 0))
    with open(path, 'wb') as f:
        f.write(b'mask'.ljust(80, b' '))
        f.write(struct.pack('<I', len(facets)))
        for a, b, c in facets:
            f.write(struct.pack('<12fH', 0, 0, 0, *a, *b, *c, 0))


def read_layers(path):
    """Per layer (in order), its blocks: kind, start and end of its extrusion, whether it has a print move
    (G1 in X or Y); and the layer's travel length in XY."""
    layers = []
    x = y = 0.0
    e = 0.0
    block = None
    for raw in open(path):
        line = raw.strip()
        if line.startswith('; LAYER_NO'):
            layers.append({'blocks': [], 'travel': 0.0})
            block = None
            continue
        if line.startswith('; ') and line[2:3].isupper():
            if layers:
                block = {'kind': line[2:], 'start': None, 'end': None, 'prints': False}
                layers[-1]['blocks'].append(block)
            continue
        if not (line.startswith('G0') or line.startswith('G1')):
            continue
        words = {w[0]: float(w[1:]) for w in line.split(';')[0].split()[1:] if w[0] in 'XYZEF' and len(w) > 1}
        if line.startswith('G1') and ('X' in words or 'Y' in words) and block is not None:
            block['prints'] = True
        nx, ny = words.get('X', x), words.get('Y', y)
        ne = words.get('E', e)
        length = math.hypot(nx - x, ny - y)
        if length > 0 and ne > e and block is not None:
            if block['start'] is None:
                block['start'] = (x, y)
            block['end'] = (nx, ny)
        elif length > 0 and ne <= e and layers:
            layers[-1]['travel'] += length
        x, y, e = nx, ny, ne
    return layers


def nearest_neighbour_tour(blocks, origin):
    """Length of the tour that always goes on to the nearest free block end and leaves by its other end."""
    free = [(b['start'], b['end']) for b in blocks]
    here = origin
    total = 0.0
    while free:
        best = min(((math.dist(here, p), k, p is q) for k, (p, q) in enumerate(free) for p in (p, q)),
                   key=lambda t: t[0])
        d, k, entered_at_end = best
        total += d
        start, end = free.pop(k)
        here = start if entered_at_end else end
    return total


def check_model(binary, tmp, name, mask, height, failures, travel_failures):
    stl = os.path.join(tmp, name + '.stl')
    gcode = os.path.join(tmp, name + '.gcode')
    write_extruded_mask(stl, mask, height)
    run = subprocess.run([binary, stl, gcode], capture_output=True, text=True)
    if run.returncode != 0:
        failures.append('%s: stl2gcode failed (%d): %s' % (name, run.returncode, run.stderr))
        return
    layers = read_layers(gcode)
    empty = [(n, b['kind']) for n, layer in enumerate(layers) for b in layer['blocks']
             if b['start'] is None and b['prints']]
    if empty:
        failures.append('%s: %d blocks without extrusion, the first in layer %d (%s)' % (
            name, len(empty), empty[0][0], empty[0][1]))
    middle = layers[len(layers) // 2]
    blocks = [b for b in middle['blocks'] if b['start'] is not None]
    previous = [b for b in layers[len(layers) // 2 - 1]['blocks'] if b['end'] is not None]
    origin = previous[-1]['end'] if previous else blocks[0]['start']
    tour = nearest_neighbour_tour(blocks, origin)
    print('%s: %d layers, middle layer %d blocks, travel %.1f mm, nearest-neighbour tour %.1f mm' % (
        name, len(layers), len(blocks), middle['travel'], tour))
    if middle['travel'] > 1.5 * tour + 1.0:
        travel_failures.append('%s: middle layer travels %.1f mm, more than 1.5 x the tour of %.1f mm' % (
            name, middle['travel'], tour))


def check_print_time(failures):
    # 10 mm at 10 mm/s, a 0.5 s dwell, 20 mm at 20 mm/s, 0.5 mm of filament at 1 mm/s, a 2 s dwell.
    lines = ['G1 F600', 'G1 X10 E1', 'G4 P500', 'G0 X10 Y20 F1200', 'G1 E0.5 F60', 'G4 S2']
    t = gcode_stats.measure(lines)['print_time_s']
    if abs(t - 5.0) > 1e-9:
        failures.append('print time of the hand-made file %.6f s, 5 expected' % t)


def check_options(binary, tmp, failures):
    """The driver's options on the two cubes: retraction, the travel feed, and refused values."""
    stl = os.path.join(tmp, 'cubes.stl')
    write_extruded_mask(stl, CUBES, 10.0)
    gcode = os.path.join(tmp, 'options.gcode')

    def run(args):
        if os.path.exists(gcode):
            os.remove(gcode)
        result = subprocess.run([binary, stl, gcode] + args, capture_output=True, text=True)
        lines = open(gcode).read().splitlines() if os.path.exists(gcode) else None
        return result, lines

    plain = run([])[1] or []
    retracting = run(['--retract'])[1] or []
    count = lambda lines: sum(1 for line in lines if line.startswith('G1 E-'))
    # Each of the 50 layers goes at least once from one cube to the other, 10 mm apart: far beyond the
    # 2 mm threshold.
    if not count(retracting) >= count(plain) + 49:
        failures.append('--retract: %d retractions, %d without it' % (count(retracting), count(plain)))
    fast = run(['--speed', 'travel=130', '--speed', 'infill=80'])[1] or []
    feeds = {line.split(' F')[-1] for line in fast if line.startswith('G0 X') and ' F' in line}
    if feeds != {'7800'}:
        failures.append('--speed travel=130: travel feeds %s, 7800 expected' % sorted(feeds))
    if not any(line == 'G1 F4800' for line in fast):
        failures.append('--speed infill=80: no feed of 4800 mm/min')
    for args in (['--speed', 'nozzle=3'], ['--speed', 'infill=0'], ['--speed', 'infill=fast'], ['--speed']):
        result, lines = run(args)
        if result.returncode != 2 or lines is not None or 'stl2gcode:' not in result.stderr:
            failures.append('options %s: exit %d, file %s, message %r; 2, none and a message expected' % (
                args, result.returncode, 'written' if lines is not None else 'none', result.stderr))


def main(argv):
    failures = []
    travel_failures = []
    check_print_time(failures)
    with tempfile.TemporaryDirectory() as tmp:
        check_options(argv[0], tmp, failures)
        check_model(argv[0], tmp, 'plate', PLATE, 4.0, failures, travel_failures)
        check_model(argv[0], tmp, 'cubes', CUBES, 10.0, failures, travel_failures)
    if '--report-travel' in argv[1:]:
        for failure in travel_failures:
            print('travel goal missed: ' + failure)
    else:
        failures += travel_failures
    for failure in failures:
        print('FAILED: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
