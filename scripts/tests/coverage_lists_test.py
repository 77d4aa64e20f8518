#!/usr/bin/env python3
"""scripts/coverage-lists writes, from a small gcovr JSON report (coverage/report.json) and link graph
(coverage/layers.txt), exactly the lists below: each source under the deepest library folder that holds it,
a library before a program of the same folder, test binaries, header targets and benchmarks left out, lines
that are no code or excluded not counted, the lines no test runs as ranges, a library without data named,
and, given a build folder, a library without objects there listed as not built.

Usage: coverage_lists_test.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "coverage-lists")
FIXTURES = os.path.join(HERE, "coverage")

# file written -> its whole text, without the build folder
EXPECTED = {
    "TrevSDK.FileIO.SAX.txt": [
        "TrevSDK.FileIO.SAX (fileio/sax): 2 of 6 lines and 2 of 3 functions run by some test",
        "functions no test runs:",
        "  fileio/sax/src/Reader.cpp:9 Reader::Skip(int)",
        "lines no test runs:",
        "  fileio/sax/src/Reader.cpp: 4-5, 7, 9",
    ],
    # the deeper folder of a library inside another's
    "TrevSDK.FileIO.SAX.Parts.txt": [
        "TrevSDK.FileIO.SAX.Parts (fileio/sax/parts): 0 of 2 lines and 0 of 1 functions run by some test",
        "functions no test runs:",
        "  fileio/sax/parts/src/Part.cpp:1 Part::Make()",
        "lines no test runs:",
        "  fileio/sax/parts/src/Part.cpp: 1-2",
    ],
    # the library of a folder that also holds a program, everything run
    "TrevApp.Main.txt": [
        "TrevApp.Main (app/main): 1 of 1 lines and 1 of 1 functions run by some test",
        "functions no test runs:",
        "lines no test runs:",
    ],
    # libraries whose objects gave the report nothing
    "TrevSDK.Math.Unused.txt": [
        "TrevSDK.Math.Unused (math/unused): no coverage data",
        "functions no test runs:",
        "lines no test runs:",
    ],
    "TrevSDK.Math.Unbuilt.txt": [
        "TrevSDK.Math.Unbuilt (math/unbuilt): no coverage data",
        "functions no test runs:",
        "lines no test runs:",
    ],
    "outside.txt": [
        "(outside every library) (.): 0 of 1 lines and 0 of 0 functions run by some test",
        "functions no test runs:",
        "lines no test runs:",
        "  resources/Generated.cpp: 8",
    ],
}
ORDER = ("outside.txt", "TrevApp.Main.txt", "TrevSDK.FileIO.SAX.txt", "TrevSDK.FileIO.SAX.Parts.txt",
         "TrevSDK.Math.Unbuilt.txt", "TrevSDK.Math.Unused.txt")
# With the build folder, where only TrevSDK.Math.Unused has objects of its own: the other is not built.
BUILT = dict(EXPECTED)
BUILT["TrevSDK.Math.Unbuilt.txt"] = ["TrevSDK.Math.Unbuilt (math/unbuilt): not built"] + \
    EXPECTED["TrevSDK.Math.Unbuilt.txt"][1:]
for expected in (EXPECTED, BUILT):
    expected["summary.txt"] = [expected[name][0] for name in ORDER]


def run(out, extra):
    if os.path.isdir(out):
        for name in os.listdir(out):
            os.remove(os.path.join(out, name))
    return subprocess.run([sys.executable, WRITER, "--json", os.path.join(FIXTURES, "report.json"),
                           "--graph", os.path.join(FIXTURES, "layers.txt"), "--out", out] + extra,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)


def check(what, result, out, expected, messages):
    failures = []
    if result.returncode != 0:
        failures.append("exit %d: %s" % (result.returncode, result.stderr))
    if result.stderr != "".join("coverage-lists: %s: no coverage data\n" % name for name in messages):
        failures.append("unexpected messages: %r" % result.stderr)
    written = sorted(os.listdir(out)) if os.path.isdir(out) else []
    if written != sorted(expected):
        failures.append("files written: %s, expected %s" % (written, sorted(expected)))
    for name, lines in sorted(expected.items()):
        path = os.path.join(out, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as listing:
            got = listing.read()
        if got != "\n".join(lines) + "\n":
            failures.append("%s:\n%s\nexpected:\n%s" % (name, got, "\n".join(lines)))
    return [what + ": " + f for f in failures]


def main():
    scratch = os.environ.get("TEST_TMPDIR") or tempfile.mkdtemp()
    out = os.path.join(scratch, "coverage-lists")
    build = os.path.join(scratch, "coverage-build")
    objects = os.path.join(build, "math", "unused", "CMakeFiles", "TrevSDK.Math.Unused.dir", "src")
    os.makedirs(objects, exist_ok=True)
    open(os.path.join(objects, "Unused.cpp.gcno"), "w").close()
    failures = check("without the build folder", run(out, []), out, EXPECTED,
                     ["TrevSDK.Math.Unbuilt", "TrevSDK.Math.Unused"])
    failures += check("with the build folder", run(out, ["--build", build]), out, BUILT, ["TrevSDK.Math.Unused"])
    usage = subprocess.run([sys.executable, WRITER, "--json"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, timeout=60)
    if usage.returncode != 2:
        failures.append("an incomplete command line exits %d, not 2" % usage.returncode)
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("coverage lists: as expected with and without the build folder")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
