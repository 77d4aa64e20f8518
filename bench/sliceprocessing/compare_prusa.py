"""Post-processing against prusa-slicer (run through compare_prusa.sh).

1. Skin layers: a 20 mm cube sliced at 0.2 mm with 3 bottom and 3 top solid layers. prusa-slicer's
   G-code marks its solid layers ";TYPE:Solid infill", ";TYPE:Top solid infill" and, for the first top
   layer over sparse infill, ";TYPE:Bridge infill"; our run (BM_PostProcessFile) labels the layers that
   carry skin vectors. The two lists must agree.
2. Time: the torus of the slicer benchmark (1,000,000 facets, 250 layers); ours is the slicing plus the
   post-processing (2 borders, 0.45 mm hatch 0/90, 3 + 3 skins, sorting), prusa-slicer's is its whole
   export with 2 perimeters and 100 % rectilinear infill. Medians of the rounds, side by side.
"""
import json, os, statistics, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
BENCH = os.path.join(BUILD, "bin", "TrevSDK.AM.SliceStackPostProcess.TorusBench")
WORK = tempfile.mkdtemp(prefix="trev-prusa-")
PRUSA = ["prusa-slicer", "--export-gcode", "--layer-height", "0.2", "--first-layer-height", "0.2",
         "--top-solid-layers", "3", "--bottom-solid-layers", "3"]


def write_cube(path, side=20.0, at=100.0):
    v = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    f = [(0, 2, 1), (0, 3, 2), (4, 5, 6), (4, 6, 7), (0, 1, 5), (0, 5, 4), (1, 2, 6), (1, 6, 5), (2, 3, 7),
         (2, 7, 6), (3, 0, 4), (3, 4, 7)]
    with open(path, "wb") as o:
        o.write(b"cube".ljust(80, b" "))
        o.write(struct.pack("<I", len(f)))
        for t in f:
            o.write(struct.pack("<3f", 0, 0, 0))
            for i in t:
                x, y, z = v[i]
                o.write(struct.pack("<3f", at + side * x, at + side * y, side * z))
            o.write(b"\0\0")


def ours(stl, bench_filter):
    env = dict(os.environ, TREV_POSTPROCESS_BENCH_FILE=stl)
    out = subprocess.run([BENCH, "--benchmark_filter=" + bench_filter, "--benchmark_format=json"],
                         capture_output=True, text=True, env=env, check=True)
    return json.loads(out.stdout)["benchmarks"][0]


def prusa_solid_layers(gcode):
    layers, layer = set(), -1
    for line in open(gcode):
        if line.startswith(";LAYER_CHANGE"):
            layer += 1
        elif line.startswith(";TYPE:") and line.strip()[6:] in ("Solid infill", "Top solid infill", "Bridge infill"):
            layers.add(layer)
    return sorted(layers)


def timed(cmd, env=None):
    out = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M"] + cmd, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], out.stderr[-2000:]))
    line = [l for l in out.stderr.splitlines() if l.startswith("TIME ")][-1].split()
    return float(line[1]), int(line[2])


def main():
    cube = os.path.join(WORK, "cube.stl")
    write_cube(cube)
    gcode = os.path.join(WORK, "cube.gcode")
    subprocess.run(PRUSA + [cube, "-o", gcode], check=True, capture_output=True)
    theirs = prusa_solid_layers(gcode)
    label = ours(cube, "PostProcessFile")["label"]
    mine = [int(x) for x in label.split(" ")[-1].split(",") if x]
    print("cube skin layers: ours %s, prusa-slicer %s: %s" % (mine, theirs, "agree" if mine == theirs else "DIFFER"))

    torus = os.path.join(WORK, "torus.stl")
    subprocess.run([sys.executable, os.path.join(HERE, "..", "slicer", "write_torus_stl.py"), torus, "1000", "500"],
                   check=True)
    rows = []
    for _ in range(ROUNDS):
        b = ours(torus, "PostProcessFile")
        rows.append((b["slicing s"] + b["post-processing s"], b["import s"],
                     timed(PRUSA + ["--perimeters", "2", "--fill-density", "100%", "--fill-pattern", "rectilinear",
                                    torus, "-o", os.path.join(WORK, "torus.gcode")])[0]))
    ourTime = statistics.median(r[0] for r in rows)
    theirTime = statistics.median(r[2] for r in rows)
    print("torus 1,000,000 facets, 250 layers: ours slicing + post-processing %.2f s (import %.2f s), "
          "prusa-slicer whole export %.2f s, ratio ours / prusa-slicer %.2f" %
          (ourTime, statistics.median(r[1] for r in rows), theirTime, ourTime / theirTime))
    return 0 if mine == theirs else 1


if __name__ == "__main__":
    sys.exit(main())
