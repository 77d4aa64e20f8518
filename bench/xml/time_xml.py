#!/usr/bin/env python3
"""Times one LoadXMLDocument (Fabrivo.XML.Bench FILE, one process per run) against libxml2 building its
tree (xmllint --noout FILE) on a generated 20 MB document of 200,000 elements with attributes, texts and
nesting; best of 5 each, side by side. Usage: time_xml.py <build folder> [work folder]"""
import os
import random
import subprocess
import sys
import tempfile
import time

ELEMENTS = 200_000
RUNS = 5


def write_document(path):
    rng = random.Random(73)
    words = ["nozzle", "layer", "speed", "retract", "fan", "bed", "temp", "skirt", "brim", "raft"]
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<Database version="1">\n']
    written = 0
    group = 0
    while written < ELEMENTS:
        group += 1
        parts.append(f'  <Group id="{group}" name="group {group}">\n')
        written += 1
        for _ in range(9):
            if written >= ELEMENTS:
                break
            # a leaf with attributes and text, or a small subtree of nested leaves
            if rng.random() < 0.7:
                text = " ".join(rng.choice(words) for _ in range(14))
                parts.append(f'    <Parameter key="{rng.choice(words)}_{written}" unit="mm" '
                             f'min="{rng.uniform(0, 1):.4f}" max="{rng.uniform(1, 9):.4f}">{text} &amp; more</Parameter>\n')
                written += 1
            else:
                parts.append(f'    <Section level="{written % 7}">\n')
                parts.append(f'      <Value index="0" kind="{rng.choice(words)}">{rng.uniform(0, 300):.6f}</Value>\n')
                parts.append(f'      <Note author="{rng.choice(words)}">{" ".join(rng.choice(words) for _ in range(6))}</Note>\n')
                parts.append('    </Section>\n')
                written += 3
        parts.append('  </Group>\n')
    parts.append('</Database>\n')
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(parts))


def best_of(command):
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.join(sys.argv[1], "bin", "Fabrivo.XML.Bench")
    with tempfile.TemporaryDirectory(dir=sys.argv[2] if len(sys.argv) > 2 else None) as work:
        path = os.path.join(work, "document.xml")
        write_document(path)
        size = os.path.getsize(path)
        ours = best_of([bench, path])
        theirs = best_of(["xmllint", "--noout", path])
    print(f"document: {size / 1e6:.1f} MB, {ELEMENTS} elements")
    print(f"Fabrivo.XML.Bench: {ours * 1000:.0f} ms")
    print(f"xmllint --noout:   {theirs * 1000:.0f} ms")
    print(f"ratio ours / xmllint: {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
