#!/usr/bin/env python3
"""Figures of a G-code file written by any slicer.

    gcode_stats.py FILE [--bed X Y Z] [--json]

Reads G0/G1 moves in absolute or relative positioning (G90/G91), absolute or relative extrusion
(M82/M83, and G90/G91 for E unless M82/M83 was given), position resets (G92) and inch or millimetre
units (G20/G21). Arcs (G2/G3) and words whose number cannot be read are refused: the file is not
measured and the exit status is 2.

Prints the net filament length (sum of E changes), the largest running total of E on the way (what print
hosts show as the filament used: a retraction at the end does not lower it), the print path length (XY/Z length of moves that
extrude), the travel length (moves that do not), the layer count (distinct Z heights with extrusion),
the extents of extruding moves and of all moves, the print time (every move's length over its feed rate,
the length of a move without XYZ change being its E change, plus G4 dwells; no acceleration, so the same
estimator for the files of every slicer), and flags: numbers that are nan or inf, and moves
that leave the bed [0, X] x [0, Y] x [0, Z] when --bed is given. Exit status 1 when a flag is raised,
0 otherwise.
"""
import argparse
import json
import math
import re
import sys


class GCodeError(ValueError):
    pass


_NUMBER = re.compile(r'[+-]?(?:nan|inf(?:inity)?|\d*\.?\d*)', re.IGNORECASE)
# Commands whose parameters are free text (messages, file names).
_TEXT_COMMANDS = {23, 28, 30, 32, 36, 117, 118}


def _words(line, number):
    """Splits a G-code line into (letter, value) pairs, value None for a letter without a number.

    Comments in ';' and '(...)' and a checksum after '*' are dropped, as are line numbers (N).
    """
    code = line.split(';', 1)[0].split('*', 1)[0]
    while '(' in code:
        start = code.index('(')
        end = code.find(')', start)
        code = code[:start] + (code[end + 1:] if end >= 0 else '')
    words = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c.isspace():
            i += 1
            continue
        if not c.isalpha():
            raise GCodeError(f"line {number}: unreadable number near {code[i:].strip()!r}")
        letter = c.upper()
        match = _NUMBER.match(code, i + 1)
        text = match.group(0)
        i = match.end()
        if text in ('', '+', '-', '.', '+.', '-.'):
            if text:
                raise GCodeError(f"line {number}: unreadable number {letter}{text!r}")
            value = None
        else:
            value = float(text)
        if letter == 'N':
            continue
        words.append((letter, value))
        if letter == 'M' and value in _TEXT_COMMANDS:
            break
    return words


def measure(lines, bed=None):
    units = 1.0  # millimetres per file unit
    absolute_xyz = True
    absolute_e = True
    e_mode_set = False
    pos = {'X': 0.0, 'Y': 0.0, 'Z': 0.0, 'E': 0.0}
    filament = 0.0
    filament_peak = 0.0
    print_path = 0.0
    travel = 0.0
    layers = set()
    ext_box = None
    all_box = None
    nonfinite = 0
    outside = 0
    moves = 0
    feed = 0.0  # mm/min, modal
    print_time = 0.0  # seconds
    dwell = 0.0

    def grow(box, p):
        if box is None:
            return [list(p), list(p)]
        for k in range(3):
            box[0][k] = min(box[0][k], p[k])
            box[1][k] = max(box[1][k], p[k])
        return box

    for number, raw in enumerate(lines, 1):
        words = _words(raw, number)
        if not words:
            continue
        commands = [(l, v) for l, v in words if l in ('G', 'M')]
        params = {l: v for l, v in words if l not in ('G', 'M')}
        for l, v in words:
            if v is not None and not math.isfinite(v):
                nonfinite += 1
        for letter, value in commands:
            if letter == 'M':
                if value == 82:
                    absolute_e, e_mode_set = True, True
                elif value == 83:
                    absolute_e, e_mode_set = False, True
                continue
            g = value
            if g == 4:
                if params.get('P') is not None:
                    dwell += max(0.0, params['P']) / 1000.0
                elif params.get('S') is not None:
                    dwell += max(0.0, params['S'])
                continue
            if g in (2, 3):
                raise GCodeError(f"line {number}: arcs (G{int(g)}) are not measured")
            if g == 20:
                units = 25.4
            elif g == 21:
                units = 1.0
            elif g == 90:
                absolute_xyz = True
                if not e_mode_set:
                    absolute_e = True
            elif g == 91:
                absolute_xyz = False
                if not e_mode_set:
                    absolute_e = False
            elif g == 92:
                for axis in ('X', 'Y', 'Z', 'E'):
                    if axis in params and params[axis] is not None:
                        pos[axis] = params[axis] * units
                if not any(a in params for a in ('X', 'Y', 'Z', 'E')):
                    for axis in pos:
                        pos[axis] = 0.0
            elif g in (0, 1):
                if params.get('F') is not None and params['F'] > 0:
                    feed = params['F'] * units
                new = dict(pos)
                for axis in ('X', 'Y', 'Z'):
                    v = params.get(axis)
                    if v is None:
                        continue
                    new[axis] = v * units if absolute_xyz else pos[axis] + v * units
                v = params.get('E')
                if v is not None:
                    new['E'] = v * units if absolute_e else pos['E'] + v * units
                de = new['E'] - pos['E']
                length = math.dist((pos['X'], pos['Y'], pos['Z']), (new['X'], new['Y'], new['Z']))
                filament += de
                path = length if length > 0.0 else abs(de)
                if path > 0.0 and feed > 0.0:
                    print_time += path / feed * 60.0
                filament_peak = max(filament_peak, filament)
                if length > 0.0:
                    moves += 1
                    p = (new['X'], new['Y'], new['Z'])
                    all_box = grow(all_box, p)
                    if de > 0.0:
                        print_path += length
                        layers.add(round(new['Z'], 4))
                        ext_box = grow(grow(ext_box, (pos['X'], pos['Y'], pos['Z'])), p)
                    else:
                        travel += length
                    if bed is not None and all(math.isfinite(c) for c in p):
                        if any(c < -1e-6 or c > b + 1e-6 for c, b in zip(p, bed)):
                            outside += 1
                pos = new
    return {
        'filament_mm': filament,
        'filament_peak_mm': filament_peak,
        'print_path_mm': print_path,
        'travel_mm': travel,
        'layers': len(layers),
        'print_time_s': print_time + dwell,
        'moves': moves,
        'extrusion_extents': ext_box,
        'move_extents': all_box,
        'nonfinite_numbers': nonfinite,
        'moves_outside_bed': outside if bed is not None else None,
    }


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('file')
    parser.add_argument('--bed', nargs=3, type=float, metavar=('X', 'Y', 'Z'))
    parser.add_argument('--json', action='store_true', help='print the figures as one JSON object')
    args = parser.parse_args(argv)
    try:
        with open(args.file, encoding='utf-8', errors='replace') as f:
            figures = measure(f, args.bed)
    except GCodeError as e:
        print(f"{args.file}: {e}", file=sys.stderr)
        return 2
    except OSError as e:
        print(f"{args.file}: {e.strerror}", file=sys.stderr)
        return 2
    if args.json:
        print(json.dumps(figures))
    else:
        for key, value in figures.items():
            print(f"{key}: {value}")
    flagged = figures['nonfinite_numbers'] > 0 or (figures['moves_outside_bed'] or 0) > 0
    return 1 if flagged else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
