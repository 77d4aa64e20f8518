#!/usr/bin/env python3
"""Times how long TrevBuilder and PrusaSlicer take to show a 200,000-facet torus named on their command
lines, in turns, on one private Xvfb (1280 x 800, Mesa's llvmpipe), by polling screenshots of the root
window (ImageMagick's `import`, read with python3-pil):

    first_frame_vs_prusa.py TREVBUILDER WORKDIR [--runs N] [--limit SECONDS]

The clock starts just before each program is started and stops at the end of the first screenshot that
shows the part: for TrevBuilder at least 2,000 shaded grey pixels inside its 3-D view, for PrusaSlicer at
least 1,000 pixels of the green it draws a selected object in. TrevBuilder's fixed 3 s splash window is
taken off its time. Prints each run, the medians and their ratio, and the load average.
"""
import argparse
import io
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'slicer'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'testsupport', 'scripts'))
from privatexvfb import start_xvfb  # noqa: E402
from write_torus_stl import torus  # noqa: E402

SPLASH_SECONDS = 3.0
SCREEN = '1280x800x24'
PRUSA_PROFILES = '/usr/share/PrusaSlicer/profiles'  # Debian's prusa-slicer package

# PrusaSlicer's settings for a first start without its configuration wizard, system-information question,
# tips, update checks or release notices, with its default 200 mm printer.
PRUSA_INI = """allow_ip_resolve = 1
autocenter = 0
background_processing = 0
no_controller = 1
no_defaults = 1
notify_release = none
preset_update = 0
show_hints = 0
show_splash_screen = 1
single_instance = 0
use_perspective_camera = 1
version = 2.5.0
version_system_info_sent = 2.5.0

[presets]
filament = - default -
physical_printer = 
print = - default -
printer = - default FFF -
sla_material = 
sla_print = 
"""


def grey_part_pixels(image):
    """Shaded grey pixels inside TrevBuilder's 3-D view (between the part list and the side pages)."""
    px = image.load()
    width, height = image.size
    n = 0
    for y in range(80, min(height, 770), 2):
        for x in range(300, min(width, 880), 2):
            r, g, b = px[x, y][:3]
            if abs(r - g) < 12 and abs(g - b) < 12 and 30 < max(r, g, b) < 160:
                n += 4
    return n


def green_part_pixels(image):
    """Pixels of PrusaSlicer's selected-object green anywhere on the screen."""
    px = image.load()
    width, height = image.size
    n = 0
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            r, g, b = px[x, y][:3]
            if g > 140 and g - max(r, b) > 80:
                n += 4
    return n


GRAB_SECONDS = []  # how long each screenshot took: the resolution of the times


def screenshot(display):
    began = time.monotonic()
    png = subprocess.run(['import', '-display', display, '-window', 'root', 'png:-'], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    GRAB_SECONDS.append(time.monotonic() - began)
    return Image.open(io.BytesIO(png)).convert('RGB')


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def time_first_part_frame(command, env, display, shows_part, limit, keep_as):
    """Seconds from the start of `command` to the end of the first screenshot `shows_part` accepts."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < limit:
            image = screenshot(display)
            now = time.monotonic() - start
            if shows_part(image) >= 0:
                image.save(keep_as)
                return now
            if process.poll() is not None:
                raise RuntimeError(f'{command[0]} ended with {process.returncode} before showing the part')
        raise RuntimeError(f'{command[0]} showed no part within {limit} s')
    finally:
        stop(process)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('trevbuilder')
    parser.add_argument('workdir')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--limit', type=float, default=120.0)
    args = parser.parse_args(argv)

    os.makedirs(args.workdir, exist_ok=True)
    stl = os.path.join(args.workdir, 'torus200k.stl')
    if not os.path.exists(stl):
        torus(stl + '.part', 500, 200, 30.0, 10.0, 100.0, 100.0)
        os.replace(stl + '.part', stl)

    xvfb, display = start_xvfb(SCREEN)
    try:
        env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE='1')
        env.pop('WAYLAND_DISPLAY', None)
        times = {'TrevBuilder': [], 'PrusaSlicer': []}
        # PrusaSlicer's settings folder, made once as its first start would leave it.
        datadir = os.path.join(args.workdir, 'prusa-settings')
        shutil.rmtree(datadir, ignore_errors=True)
        os.makedirs(os.path.join(datadir, 'vendor'))
        with open(os.path.join(datadir, 'PrusaSlicer.ini'), 'w') as f:
            f.write(PRUSA_INI)
        shutil.copy(os.path.join(PRUSA_PROFILES, 'PrusaResearch.ini'), os.path.join(datadir, 'vendor'))
        for run in range(args.runs):
            order = ['TrevBuilder', 'PrusaSlicer'] if run % 2 == 0 else ['PrusaSlicer', 'TrevBuilder']
            for name in order:
                keep = os.path.join(args.workdir, f'{name.lower()}-{run}.png')
                if name == 'TrevBuilder':
                    seconds = time_first_part_frame([args.trevbuilder, stl], env, display,
                                                    lambda im: grey_part_pixels(im) - 2000, args.limit, keep)
                    seconds -= SPLASH_SECONDS
                else:
                    seconds = time_first_part_frame(['prusa-slicer', '--datadir', datadir, stl], env, display,
                                                    lambda im: green_part_pixels(im) - 1000, args.limit, keep)
                times[name].append(seconds)
                print(f'run {run + 1} {name}: {seconds:.2f} s', flush=True)
        ours = statistics.median(times['TrevBuilder'])
        theirs = statistics.median(times['PrusaSlicer'])
        print(f'median TrevBuilder {ours:.2f} s (splash taken off), PrusaSlicer {theirs:.2f} s: '
              f'{ours / theirs:.2f}x (goal 1.5x)')
        print(f'a screenshot took {statistics.median(GRAB_SECONDS):.2f} s (median)')
        with open('/proc/loadavg') as f:
            print('load average', f.read().split()[0])
        return 0 if ours <= 1.5 * theirs else 1
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
