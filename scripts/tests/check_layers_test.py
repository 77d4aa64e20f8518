#!/usr/bin/env python3
"""The layer check (scripts/check-layers) passes on the tree as it is and fails on a copy of it with one
wrong include, naming that include.

Usage: check_layers_test.py --graph LAYERS_TXT [--root SOURCE_ROOT]

Each case adds one #include to a copy of the tree's sources (in TEST_TMPDIR, else a temporary folder) and
requires the check to fail with exactly one line: the file and line of the added include, the header, the
library it belongs to and the includer that does not link it. The copy is put back after each case.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check-layers")
SUFFIXES = (".h", ".hpp", ".c", ".cpp")

# (file that gets the include, the include, the library of the header, the includer that does not link it)
CASES = [
    # a public header of a foundation library reaching up into the desktop application's framework
    ("common/shared/include/common/shared/MUnit.h", "app/framework/include/app/framework/Timer.h",
     "TrevApp.Framework", "TrevSDK.Common.Shared"),
    # a source of the maths library reaching up into the mesh library
    ("math/mathcore/src/MMTransformMatrix.cpp", "triangles/data/include/triangles/data/mesh/MStlBase.h",
     "TrevSDK.Triangles.Data", "TrevSDK.Math.MathCore"),
    # a test of the printer host including the desktop application's core, which its binary does not link
    ("server/printer/tests/GCodeFileTest.cpp", "app/core/include/app/core/Part.h",
     "TrevBuilder.Core", "Fabrivo.Printer.Tests"),
]


def run(graph, root):
    result = subprocess.run([sys.executable, CHECK, "--graph", graph, "--root", root],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    return result.returncode, result.stdout


def copy_sources(source, target):
    for here, dirs, names in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith("build") and not d.startswith(".")]
        for name in names:
            if name.endswith(SUFFIXES):
                path = os.path.join(here, name)
                dest = os.path.join(target, os.path.relpath(path, source))
                os.makedirs(os.path.dirname(dest), exist_ok=True)
                shutil.copyfile(path, dest)


def include_name(header):
    """The name a file includes a library header by: its path below the library's include/ folder."""
    return header.split("/include/", 1)[1]


def main(argv):
    graph = argv[argv.index("--graph") + 1]
    root = argv[argv.index("--root") + 1] if "--root" in argv else os.path.normpath(os.path.join(HERE, "..", ".."))
    failures = []

    status, out = run(graph, root)
    if status != 0:
        failures.append("the tree as it is: exit %d, expected 0:\n%s" % (status, out))

    scratch = tempfile.mkdtemp(prefix="check-layers-", dir=os.environ.get("TEST_TMPDIR") or None)
    try:
        copy_sources(root, scratch)
        for path, header, library, includer in CASES:
            target = os.path.join(scratch, path)
            if not os.path.exists(target) or not os.path.exists(os.path.join(scratch, header)):
                failures.append("%s or %s is not in the tree: the case needs a new pair of files" % (path, header))
                continue
            with open(target, encoding="utf-8") as text:
                original = text.read()
            lines = original.splitlines(keepends=True)
            # After the first line (#pragma once or the source's own header), as a developer would add it.
            lines.insert(1, '#include "%s"\n' % include_name(header))
            with open(target, "w", encoding="utf-8") as text:
                text.write("".join(lines))
            status, out = run(graph, scratch)
            with open(target, "w", encoding="utf-8") as text:
                text.write(original)
            expected = "%s:2: includes %s of %s, which %s does not link" % (path, header, library, includer)
            found = [line for line in out.splitlines() if ": includes " in line]
            if status != 1 or found != [expected]:
                failures.append("%s with %s: exit %d, expected 1 and the one line\n  %s\ngot:\n%s" %
                                (path, header, status, expected, out))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for f in failures:
        print("FAILED: " + f)
    print("%d passed, %d failed" % (1 + len(CASES) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
