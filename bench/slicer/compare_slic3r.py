"""Our slicer against slic3r --export-svg and openscad's projection(cut = true).

1. Layers (from the mesh in standard and in compact storage): a tessellated sphere, a torus, a box with two through holes and a model openscad exports from
   its shipped examples are sliced at 0.2 mm by both; at every common height the net areas (shapely)
   must agree within perimeter x 0.001 mm, with equal numbers of contours and holes. At a few heights
   openscad's projection(cut = true) gives a second, independent area.
2. Time: tori of 200,000 and 1,000,000 facets, our STL import plus slicing (BM_ImportAndSlice) beside
   slic3r's run, wall time and peak memory (GNU time), median of the rounds.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

from shapely.geometry import Polygon
from shapely.ops import unary_union

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("--") else "build"
EXPORT = os.path.join(BUILD, "bin", "TrevSDK.AM.Slicer.SliceToJson")
BENCH = os.path.join(BUILD, "bin", "TrevSDK.AM.Slicer.Bench")
LAYER = 0.2
WORK = tempfile.mkdtemp(prefix="slicer-compare-")


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw)


def timed(cmd, env=None):
    """Wall seconds and peak resident kilobytes of a command (GNU time)."""
    out = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M"] + cmd, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], out.stderr[-2000:]))
    m = re.search(r"TIME ([0-9.]+) ([0-9]+)", out.stderr)
    return float(m.group(1)), int(m.group(2))


def openscad(source, out):
    path = os.path.join(WORK, os.path.basename(out) + ".scad")
    with open(path, "w") as f:
        f.write(source)
    run(["openscad", "-o", out, path])


def on_bed(raw, out):
    """The model of the ASCII STL `raw` moved so that its lowest point lies at z = 0, as slic3r places it."""
    zmin = min(float(l.split()[3]) for l in open(raw) if l.strip().startswith("vertex"))
    openscad('translate([0, 0, %r]) import("%s");' % (-zmin, raw), out)
    return out


def models():
    # slic3r drops every model onto its bed (lowest point at z = 0): the models are made to stand there.
    files = {}
    made = {
        "sphere": "sphere(r = 10, $fn = 96);",
        "box with holes": "difference() { cube([30, 20, 10]); for (x = [8, 22]) translate([x, 10, -1]) "
                          "cylinder(r = 4, h = 12, $fn = 64); }",
    }
    for name, source in made.items():
        raw = os.path.join(WORK, name.replace(" ", "-") + "-raw.stl")
        openscad(source, raw)
        files[name] = on_bed(raw, os.path.join(WORK, name.replace(" ", "-") + ".stl"))
    files["torus"] = os.path.join(WORK, "torus.stl")
    run([sys.executable, os.path.join(HERE, "write_torus_stl.py"), files["torus"], "300", "120"])
    example = "/usr/share/openscad/examples/Basics/CSG.scad"
    if os.path.exists(example):
        raw = os.path.join(WORK, "csg-raw.stl")
        run(["openscad", "-o", raw, example])
        files["openscad example CSG"] = on_bed(raw, os.path.join(WORK, "csg.stl"))
    return files


def slic3r_layers(stl):
    svg = stl + ".svg"
    run(["slic3r", "--export-svg", "--layer-height", str(LAYER), "--first-layer-height", str(LAYER), "-o", svg, stl])
    text = open(svg).read()
    layers = {}
    for g in re.finditer(r'<g id="layer\d+" slic3r:z="([^"]+)">(.*?)</g>', text, re.S):
        z = round(float(g.group(1)) * 1e6, 4)
        rings = []
        for p in re.finditer(r'<polygon slic3r:type="(contour|hole)" points="([^"]+)"', g.group(2)):
            pts = [tuple(map(float, xy.split(","))) for xy in p.group(2).split()]
            rings.append((p.group(1) == "contour", pts))
        layers[z] = rings
    return layers


def our_layers(stl, compact=False):
    out = stl + (".compact" if compact else "") + ".jsonl"
    run([EXPORT, stl, str(LAYER), out] + (["compact"] if compact else []))
    layers = {}
    for line in open(out):
        layer = json.loads(line)
        rings = [(c["outer"], [tuple(p) for p in c["points"]]) for c in layer["contours"] if c["closed"]]
        layers[round(layer["z"], 4)] = rings
    return layers


def measure(rings):
    """Net area, perimeter, number of outer contours and of holes."""
    area = perimeter = 0.0
    outer = holes = 0
    for is_outer, pts in rings:
        if len(pts) < 3:
            continue
        poly = Polygon(pts)
        a = abs(poly.area)
        perimeter += poly.length
        if is_outer:
            area += a
            outer += 1
        else:
            area -= a
            holes += 1
    return area, perimeter, outer, holes


def projection_area(stl, z):
    svg = os.path.join(WORK, "cut.svg")
    openscad('projection(cut = true) translate([0, 0, %r]) import("%s");' % (-z, stl), svg)
    text = open(svg).read()
    polys = []
    for d in re.findall(r'd="([^"]+)"', text):
        for ring in re.findall(r"M([^Mz]+)z", d):
            pts = [tuple(map(float, xy.split(","))) for xy in re.findall(r"-?[0-9.e+-]+,-?[0-9.e+-]+", ring)]
            if len(pts) >= 3:
                polys.append(Polygon(pts).buffer(0))
    # Rings of a cut are nested: even-odd through symmetric differences.
    shape = Polygon()
    for p in polys:
        shape = shape.symmetric_difference(p)
    return shape.area


def compare_layers():
    print("== Layers against slic3r --export-svg (0.2 mm) ==")
    print("%-22s %7s %9s %9s %12s %s" % ("model", "layers", "failures", "max |dA|", "max allowed", "openscad cuts (ours / openscad)"))
    ok = True
    peer = {}
    for (name, stl), compact in [(m, c) for m in models().items() for c in (False, True)]:
        if stl not in peer:
            peer[stl] = slic3r_layers(stl)
        theirs, ours = peer[stl], our_layers(stl, compact)
        name = name + (" (compact)" if compact else "")
        common = sorted(set(theirs) & set(ours))
        failures, worst, allowed = 0, 0.0, 0.0
        for z in common:
            a1, per1, o1, h1 = measure(ours[z])
            a2, per2, o2, h2 = measure(theirs[z])
            tolerance = max(per1, per2) * 0.001
            d = abs(a1 - a2)
            if d > worst:
                worst, allowed = d, tolerance
            if d > tolerance or (o1, h1) != (o2, h2):
                failures += 1
                if failures <= 3:
                    print("   %s z=%.2f: ours %.4f (%d+%d) slic3r %.4f (%d+%d) allowed %.4f" % (name, z, a1, o1, h1, a2, o2, h2, tolerance))
        cuts = []
        for z in common[len(common) // 4 :: max(1, len(common) // 3)][:3]:
            cuts.append("%.2f: %.3f/%.3f" % (z, measure(ours[z])[0], projection_area(stl, z)))
        print("%-22s %7d %9d %9.5f %12.5f %s" % (name, len(common), failures, worst, allowed, "; ".join(cuts)))
        ok = ok and failures == 0 and len(common) > 0
    return ok


def compare_time():
    print("\n== STL import plus slicing: ours against slic3r (medians) ==")
    print("%-10s %12s %12s %8s %14s %14s" % ("facets", "ours [s]", "slic3r [s]", "ratio", "ours peak MB", "slic3r peak MB"))
    for facets, (n, m), rounds in ((200000, (500, 200), 3), (1000000, (1000, 500), 2)):
        stl = os.path.join(WORK, "torus-%d.stl" % facets)
        run([sys.executable, os.path.join(HERE, "write_torus_stl.py"), stl, str(n), str(m)])
        env = dict(os.environ, TREV_SLICER_BENCH_FILE=stl)
        ours = [timed([BENCH, "--benchmark_filter=ImportAndSlice"], env) for _ in range(rounds)]
        theirs = [timed(["slic3r", "--export-svg", "--layer-height", str(LAYER), "--first-layer-height", str(LAYER),
                         "-o", stl + ".svg", stl]) for _ in range(rounds)]
        t1 = statistics.median(t for t, _ in ours)
        t2 = statistics.median(t for t, _ in theirs)
        print("%-10d %12.2f %12.2f %8.3f %14.0f %14.0f" % (facets, t1, t2, t1 / t2, max(k for _, k in ours) / 1024,
                                                       max(k for _, k in theirs) / 1024))


if __name__ == "__main__":
    good = compare_layers()
    if "--layers-only" not in sys.argv:
        compare_time()
    sys.exit(0 if good else 1)
