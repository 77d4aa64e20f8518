#!/usr/bin/env python3
"""The table of real_stl.sh: runs stl2gcode on each file of a list and prints one line per file.

    real_stl.py BUILD_DIR WORK_DIR LIST
"""
import collections
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare_peers  # noqa: E402
import gcode_stats  # noqa: E402

BED = (400.0, 400.0, 400.0)


def admesh_figures(path, options):
    run = subprocess.run(['admesh'] + options + [path], capture_output=True, text=True, errors='replace')
    text = run.stdout + run.stderr

    def figure(label, column):
        m = re.search(re.escape(label) + r'\s*:\s*(-?\d+)(?:\s+(-?\d+))?', text)
        if not m:
            return -1
        return int(m.group(column) or -1)
    return {'disconnected_original': figure('Total disconnected facets', 1),
            'disconnected_final': figure('Total disconnected facets', 2),
            'backwards': figure('Backwards edges', 1), 'degenerate': figure('Degenerate facets', 1)}


def edge_figures(path):
    """Edges of a binary STL by exact corner coordinates: same-direction pairs (two facets that disagree on
    their orientation) and edges of more than two facets."""
    with open(path, 'rb') as f:
        data = f.read()
    count = struct.unpack_from('<I', data, 80)[0]
    edges = collections.defaultdict(list)
    for i in range(count):
        v = struct.unpack_from('<9f', data, 84 + 50 * i + 12)
        corners = (v[0:3], v[3:6], v[6:9])
        for k in range(3):
            a, b = corners[k], corners[(k + 1) % 3]
            edges[(min(a, b), max(a, b))].append(a < b)
    same = sum(1 for d in edges.values() if len(d) == 2 and d[0] == d[1])
    shared = sum(1 for d in edges.values() if len(d) > 2)
    return same, shared


def prusa_layers(stl, work):
    out = os.path.join(work, 'prusa.gcode')
    if os.path.exists(out):
        os.remove(out)
    command = compare_peers.prusa_command(stl, out)
    command[command.index('--bed-shape') + 1] = '0x0,%gx0,%gx%g,0x%g' % (BED[0], BED[0], BED[1], BED[1])
    command[command.index('--center') + 1] = '%g,%g' % (BED[0] / 2, BED[1] / 2)
    command[command.index('--max-print-height') + 1] = '%g' % BED[2]
    try:
        run = subprocess.run(command, capture_output=True, text=True, errors='replace', timeout=600)
    except subprocess.TimeoutExpired:
        return 'timeout'
    if run.returncode != 0 or not os.path.exists(out):
        return 'refused'
    with open(out, encoding='utf-8', errors='replace') as f:
        return str(gcode_stats.measure(f, None)['layers'])


def main(argv):
    build, work, listing = argv
    stl2gcode = os.path.join(build, 'bin', 'stl2gcode')
    with open(listing) as f:
        files = [line.strip() for line in f if line.strip()]
    failures = []
    counts = {}
    print('%-58s %-10s %7s %10s %7s  %s' % ('file', 'result', 'layers', 'filament', 'prusa', 'repaired mesh (admesh)'))
    for stl in files:
        gcode = os.path.join(work, 'ours.gcode')
        repaired = os.path.join(work, 'repaired.stl')
        for path in (gcode, repaired):
            if os.path.exists(path):
                os.remove(path)
        run = subprocess.run([stl2gcode, stl, gcode, '--bed'] + ['%g' % v for v in BED] +
                             ['--repaired-stl', repaired], capture_output=True, text=True, errors='replace')
        messages = [line for line in run.stderr.splitlines() if ': info: ' not in line]
        if 'Unknown error' in run.stderr:
            failures.append('%s: "Unknown error"' % stl)
        layers, filament = '-', '-'
        if run.returncode == 0:
            with open(gcode, encoding='utf-8', errors='replace') as f:
                stats = gcode_stats.measure(f, BED)
            layers, filament = str(stats['layers']), '%.1f' % stats['filament_mm']
            result = 'gcode'
            if stats['nonfinite_numbers'] or stats['moves_outside_bed']:
                result = 'BAD-GCODE'
                failures.append('%s: non-finite numbers or moves outside the bed' % stl)
        else:
            result = 'refused'
        counts[result] = counts.get(result, 0) + 1
        admesh = '-'
        if any('stl2gcode: repair:' in line for line in messages) and os.path.exists(repaired):
            # admesh's check without its own repair; an edge of three or more facets it pairs as it meets
            # them, so a backwards edge there is no orientation fault
            ours = admesh_figures(repaired, ['--exact'])
            same, shared = edge_figures(repaired)
            theirs = admesh_figures(stl, ['--exact', '--nearby', '--normal-directions', '--normal-values'])
            admesh = 'backwards %d (%d edges of 3+ facets), degenerate %d, open facets %d (admesh leaves %d)' % (
                ours['backwards'], shared, ours['degenerate'], ours['disconnected_original'],
                theirs['disconnected_final'])
            if same != 0 or ours['backwards'] > shared or ours['degenerate'] != 0:
                failures.append('%s: the repaired mesh has backwards edges or degenerate facets' % stl)
        prusa = prusa_layers(stl, work)
        name = stl if len(stl) <= 58 else '...' + stl[-55:]
        print('%-58s %-10s %7s %10s %7s  %s' % (name, result, layers, filament, prusa, admesh))
        if result != 'gcode':
            last = [m for m in messages if not m.startswith('stl2gcode: analysis') and
                    not m.startswith('stl2gcode: repair') and not m.startswith('stl2gcode: after repair')]
            for m in last[-3:]:
                print('    ' + m)
        sys.stdout.flush()
    print('%d files: %s' % (len(files), ', '.join('%d %s' % (n, r) for r, n in sorted(counts.items()))))
    for failure in failures:
        print('FAILED: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
