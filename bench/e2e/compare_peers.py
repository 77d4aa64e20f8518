#!/usr/bin/env python3
"""Slices four models with stl2gcode, PrusaSlicer and CuraEngine and prints one table.

    compare_peers.py BUILD_DIR [--runs 3] [--workdir DIR] [--models bracket,torus200k,torus1m,tall]
                     [--threads N]

--threads N runs ours on at most N threads (default: every core); the peers run as they choose.

Installs what is missing through apt-get (prusa-slicer, cura-engine, cura, printcore, time, openscad).
Every slicer gets the same print: 0.2 mm layers, 0.4 mm nozzle and wires, 1.75 mm filament, 3 perimeters,
2 top and 2 bottom layers, 20 % rectilinear infill, one skirt loop 7 mm out, no support, a 200 mm bed.
Our driver retracts with its profile's own settings (--retract) and prints, kind by kind, at PrusaSlicer's
built-in speeds (OURS_SPEEDS); print time is gcode_stats' estimate, the same for the three files.
Wall time is the median of the runs, peak memory the largest resident set that /usr/bin/time -v saw.
Exit status 1 when a check fails (gcoder cannot read a file, its filament length differs from ours by more
than 0.1 %, one of our moves leaves the bed or is not finite, our layer count differs from a peer's by
more than one).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gcode_stats  # noqa: E402

BED = (200.0, 200.0, 200.0)


def apt_install(packages):
    if not packages:
        return
    sudo = [] if os.geteuid() == 0 else ['sudo']
    env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
    subprocess.run(sudo + ['apt-get', 'update', '-qq'], check=True, env=env)
    subprocess.run(sudo + ['apt-get', 'install', '-y', '--no-install-recommends'] + packages, check=True, env=env)


def installed(package):
    result = subprocess.run(['dpkg-query', '-W', '-f=${Status}', package], capture_output=True, text=True)
    return 'install ok installed' in result.stdout


def ensure_tools():
    wanted = ['prusa-slicer', 'cura-engine', 'cura', 'printcore', 'time', 'openscad']
    apt_install([p for p in wanted if not installed(p)])


def cura_search_path():
    """The definitions and extruders folders of Debian's cura package."""
    files = subprocess.run(['dpkg', '-L', 'cura'], capture_output=True, text=True, check=True).stdout.split()
    for f in files:
        if f.endswith('/definitions/fdmprinter.def.json'):
            definitions = os.path.dirname(f)
            extruders = os.path.join(os.path.dirname(definitions), 'extruders')
            return ':'.join(d for d in (definitions, extruders) if os.path.isdir(d))
    raise SystemExit('cannot find the definitions folder of the cura package (dpkg -L cura)')


# PrusaSlicer's built-in defaults (prusa-slicer --help-fff), mm/s: perimeters 60, infill 80, solid infill 20
# (our bottom skin), top solid infill 15, first layer 30 (the skirt prints on it), travel 130.
OURS_SPEEDS = {'perimeter': 60, 'infill': 80, 'bottom': 20, 'top': 15, 'skirt': 30, 'first-layer': 30,
               'travel': 130}


def ours_command(build, stl, out, threads=None):
    options = ['--retract']
    for kind, value in OURS_SPEEDS.items():
        options += ['--speed', '%s=%g' % (kind, value)]
    if threads:
        options += ['--threads', str(threads)]
    return [os.path.join(build, 'bin', 'stl2gcode'), stl, out, '--bed'] + ['%g' % v for v in BED] + options


def prusa_command(stl, out):
    width = '0.443'  # w + h(1 - pi/4): spacing 0.4 mm, the cross-section of a 0.4 x 0.2 mm wire
    return ['prusa-slicer', '--export-gcode', '--layer-height', '0.2', '--first-layer-height', '0.2',
            '--nozzle-diameter', '0.4', '--filament-diameter', '1.75', '--fill-density', '20%',
            '--fill-pattern', 'rectilinear', '--fill-angle', '45', '--perimeters', '3',
            '--top-solid-layers', '2', '--bottom-solid-layers', '2', '--skirts', '1', '--skirt-distance', '7',
            '--bed-shape', '0x0,%gx0,%gx%g,0x%g' % (BED[0], BED[0], BED[1], BED[1]),
            '--center', '%g,%g' % (BED[0] / 2, BED[1] / 2), '--max-print-height', '%g' % BED[2],
            '--extrusion-width', width, '--first-layer-extrusion-width', width,
            '--output', out, stl]


CURA_SETTINGS = {
    'layer_height': '0.2', 'layer_height_0': '0.2', 'machine_nozzle_size': '0.4', 'material_diameter': '1.75',
    'wall_line_count': '3', 'top_layers': '2', 'bottom_layers': '2',
    'line_width': '0.4', 'wall_line_width': '0.4', 'wall_line_width_0': '0.4', 'wall_line_width_x': '0.4',
    'skin_line_width': '0.4', 'infill_line_width': '0.4', 'skirt_brim_line_width': '0.4',
    'support_line_width': '0.4', 'prime_tower_line_width': '0.4', 'initial_layer_line_width_factor': '100',
    'infill_sparse_density': '20', 'infill_pattern': 'lines', 'infill_line_distance': '2.0',
    'adhesion_type': 'skirt', 'skirt_line_count': '1', 'skirt_gap': '7', 'support_enable': 'false',
    'machine_width': '%g' % BED[0], 'machine_depth': '%g' % BED[1], 'machine_height': '%g' % BED[2],
    'machine_center_is_zero': 'false',
}


def cura_command(definitions, stl, out):
    settings = []
    for key, value in CURA_SETTINGS.items():
        settings += ['-s', '%s=%s' % (key, value)]
    return (['CuraEngine', 'slice', '-j', os.path.join(definitions, 'fdmprinter.def.json')] + settings + ['-e0'] + settings +
            ['-l', stl, '-o', out])


def run_timed(command, env=None):
    """Runs under /usr/bin/time -v; returns (seconds, peak resident kB, output)."""
    start = time.perf_counter()
    result = subprocess.run(['/usr/bin/time', '-v'] + command, capture_output=True, text=True, env=env)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError('%s failed (%d):\n%s' % (command[0], result.returncode, result.stderr[-2000:]))
    peak = int(re.search(r'Maximum resident set size \(kbytes\): (\d+)', result.stderr).group(1))
    return seconds, peak, result.stderr


def gcoder_filament(path):
    code = ('import sys\nfrom printrun import gcoder\n'
            'g = gcoder.GCode(open(sys.argv[1], errors="replace"))\nprint(g.filament_length)\n')
    result = subprocess.run(['/usr/bin/python3', '-c', code, path], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError('gcoder cannot read %s:\n%s' % (path, result.stderr[-2000:]))
    return float(result.stdout.split()[-1])


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--workdir', default=os.path.join(os.environ.get('TMPDIR', '/tmp'), 'trev-e2e'))
    parser.add_argument('--models', default='bracket,torus200k,torus1m,tall')
    parser.add_argument('--threads', type=int, default=None)
    args = parser.parse_args(argv)
    build = os.path.abspath(args.build)
    if not os.access(os.path.join(build, 'bin', 'stl2gcode'), os.X_OK):
        raise SystemExit('build %s/bin/stl2gcode first (cmake --build %s --target stl2gcode)' % (build, build))
    ensure_tools()
    os.makedirs(args.workdir, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, 'make_models.py'), args.workdir], check=True)
    search_path = cura_search_path()
    cura_env = dict(os.environ, CURA_ENGINE_SEARCH_PATH=search_path)
    definitions = search_path.split(':')[0]

    slicers = {
        'ours': (lambda stl, out: ours_command(build, stl, out, args.threads), None),
        'prusa': (prusa_command, None),
        'cura': (lambda stl, out: cura_command(definitions, stl, out), cura_env),
    }
    print('commands:')
    for name, (make, _) in slicers.items():
        print('  %s: %s' % (name, ' '.join(make('MODEL.stl', 'OUT.gcode'))))
    print('  cura environment: CURA_ENGINE_SEARCH_PATH=%s' % cura_env['CURA_ENGINE_SEARCH_PATH'])
    print('cores: %d' % os.cpu_count())

    rows = []
    failures = []
    notes = []
    for model in args.models.split(','):
        stl = os.path.join(args.workdir, model + '.stl')
        figures = {}
        for name, (make, env) in slicers.items():
            out = os.path.join(args.workdir, '%s.%s.gcode' % (model, name))
            times, peaks = [], []
            for _ in range(args.runs):
                seconds, peak, _ = run_timed(make(stl, out), env)
                times.append(seconds)
                peaks.append(peak)
            with open(out, errors='replace') as f:
                stats = gcode_stats.measure(f, BED)
            stats['wall_s'] = statistics.median(times)
            stats['peak_mb'] = max(peaks) / 1024.0
            stats['gcoder_filament_mm'] = gcoder_filament(out)
            # gcoder reports the largest running total of E, so a retraction at the end is in the net
            # figure only; both are compared.
            for key in ('filament_peak_mm', 'filament_mm'):
                if abs(stats['gcoder_filament_mm'] - stats[key]) > 1e-3 * max(1.0, abs(stats[key])):
                    (failures if key == 'filament_peak_mm' else notes).append(
                        '%s/%s: gcoder filament %.2f mm, gcode_stats %s %.2f mm' % (
                            model, name, stats['gcoder_filament_mm'], key, stats[key]))
            figures[name] = stats
        ours = figures['ours']
        if ours['nonfinite_numbers'] or ours['moves_outside_bed']:
            failures.append('%s: %d non-finite numbers, %d moves outside the bed' % (
                model, ours['nonfinite_numbers'], ours['moves_outside_bed']))
        for peer in ('prusa', 'cura'):
            if abs(ours['layers'] - figures[peer]['layers']) > 1:
                failures.append('%s: %d layers against %s\'s %d' % (model, ours['layers'], peer,
                                                                  figures[peer]['layers']))
        rows.append((model, figures))

    header = ('model', 'slicer', 'wall s', 'peak MB', 'layers', 'filament mm', 'path mm', 'travel mm',
              'print time s', 'wall/prusa', 'mem/cura', 'fil/prusa', 'travel/prusa', 'time/prusa')
    print()
    print(' | '.join(header))
    print(' | '.join('---' for _ in header))
    for model, figures in rows:
        prusa, cura = figures['prusa'], figures['cura']
        for name, s in figures.items():
            print(' | '.join([model, name, '%.2f' % s['wall_s'], '%.0f' % s['peak_mb'], str(s['layers']),
                              '%.0f' % s['filament_mm'], '%.0f' % s['print_path_mm'], '%.0f' % s['travel_mm'],
                              '%.0f' % s['print_time_s'],
                              '%.2f' % (s['wall_s'] / prusa['wall_s']), '%.2f' % (s['peak_mb'] / cura['peak_mb']),
                              '%.3f' % (s['filament_mm'] / prusa['filament_mm'] if prusa['filament_mm'] else 0),
                              '%.2f' % (s['travel_mm'] / prusa['travel_mm'] if prusa['travel_mm'] else 0),
                              '%.2f' % (s['print_time_s'] / prusa['print_time_s'] if prusa['print_time_s'] else 0)]))
    print()
    figures = dict(rows)
    for model, f in rows:
        ratio = f['ours']['wall_s'] / f['prusa']['wall_s']
        print('goal wall <= 0.8x prusa on %s: %.2fx %s' % (model, ratio, 'met' if ratio <= 0.8 else 'missed'))
        mem = f['ours']['peak_mb'] / f['cura']['peak_mb']
        print('goal memory <= cura on %s: %.2fx %s' % (model, mem, 'met' if mem <= 1.0 else 'missed'))
        travel = f['ours']['travel_mm'] / f['prusa']['travel_mm']
        print('goal travel <= 1.3x prusa on %s: %.2fx %s' % (model, travel, 'met' if travel <= 1.3 else 'missed'))
        spent = f['ours']['print_time_s'] / f['prusa']['print_time_s']
        print('goal print time <= 1.15x prusa on %s: %.2fx %s' % (model, spent, 'met' if spent <= 1.15 else
                                                                 'missed'))
        fil = f['ours']['filament_mm'] / f['prusa']['filament_mm']
        print('filament ours/prusa on %s: %.3f %s' % (model, fil, 'within 10 %' if abs(fil - 1) <= 0.1 else
                                                      'outside 10 %'))
    if 'torus1m' in figures and 'torus200k' in figures:
        gap = figures['torus1m']['ours']['wall_s'] - figures['torus200k']['ours']['wall_s']
        print('goal 1M torus at most 2 s slower than 200k: %.2f s %s' % (gap, 'met' if gap <= 2.0 else 'missed'))
    for note in notes:
        print('note: ' + note)
    for failure in failures:
        print('CHECK FAILED: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
