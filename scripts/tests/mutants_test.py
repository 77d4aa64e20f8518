#!/usr/bin/env python3
"""scripts/mutants' own parts on a small source: nothing is changed inside comments, literals or
preprocessor lines, nor a minus between strings; functions are found with their class and across a constructor's brace initialisers;
each kind of change is made where it fits and only there; coverage limits the lines; the choice is spread
over the functions and the same for a seed, and only in the sources --files names; a test name met again in another folder is kept apart; and a list line reads back as written, a text spanning lines
included, and is found only at its own line.

Usage: mutants_test.py
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "mutation"))

import listfile  # noqa: E402
import main  # noqa: E402
import source  # noqa: E402
import testrun  # noqa: E402

SOURCE = r'''#include "Shape.h"
#define LIMIT (a < b)

namespace Geometry
{
// a < b && c is no code
class Counter
{
public:
    int Get() const { return _n + 1; }

private:
    int _n = 0;
};

Shape::Shape(int a, int b) : _a{a}, _b(b)
{
    Reset(a, b);
}

bool Shape::Inside(int x, int y) const
{
    char const* text = "x < y || !z";
    if (x < _a && !Empty())
        return true;
    Move(x, y);
    Print(text, x);
    return false;
}

std::string Join(std::string const& a, std::string const& b)
{
    return a + "/" + b;
}
} // namespace Geometry
'''

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def entries(mutants):
    return {(m.line, m.kind, m.text, m.replacement) for m in mutants}


def main_test():
    masked = source.mask(SOURCE)
    check(len(masked) == len(SOURCE) and masked.count("\n") == SOURCE.count("\n"), "masking keeps every offset")
    check("a < b" not in masked and "x < y" not in masked and "#define" not in masked,
          "comments, literals and preprocessor lines are blanked")

    names = [(f.name, f.header_line) for f in source.functions(masked)]
    check(names == [("Counter::Get", 10), ("Shape::Shape", 16), ("Shape::Inside", 21), ("Join", 31)],
          "functions and their first lines: %s" % names)

    with tempfile.TemporaryDirectory(dir=os.environ.get("TEST_TMPDIR")) as folder:
        path = os.path.join(folder, "Shape.cpp")
        with open(path, "w", encoding="utf-8") as out:
            out.write(SOURCE)
        made = main.make_mutants(folder, path, 100, 1, None)
        found = entries(made)
        expected = {
            (10, "arithmetic", "_n + 1;", "_n - 1;"),
            (10, "constant", "+ 1;", "+ 2;"),
            (18, "call deleted", "Reset(a, b);", ";"),
            (18, "arguments swapped", "Reset(a, b);", "Reset(b, a);"),
            (24, "comparison", "(x < _a", "(x <= _a"),
            (24, "logical", "_a && !Empty())", "_a || !Empty())"),
            (24, "negation dropped", "&& !Empty())", "&& Empty())"),
            (25, "returned bool", "return true;", "return false;"),
            (26, "call deleted", "Move(x, y);", ";"),
            (26, "arguments swapped", "Move(x, y);", "Move(y, x);"),
            (27, "call deleted", "Print(text, x);", ";"),
            (28, "returned bool", "return false;", "return true;"),
        }
        check(expected <= found, "the changes made: missing %s" % sorted(expected - found))
        check(expected == found, "no other change (none in comments, literals, declarations, nor a minus for a string): %s"
              % sorted(found - expected))
        check(all(m.function == "Shape::Inside" for m in made if m.line == 24), "a change names its function")
        for m in made:
            changed = main.apply(folder, m)
            check(changed is not None and changed != SOURCE, "each change applies at its line: %s" % (m.text,))

        covered = main.make_mutants(folder, path, 100, 1, {10: 0, 18: 3, 24: 0, 25: 0, 26: 0, 27: 0, 28: 0})
        check({m.line for m in covered} == {18}, "only lines some test runs: %s" % sorted(entries(covered)))

        two = main.make_mutants(folder, path, 3, 7, None)
        check(len(two) == 3 and len({m.function for m in two}) == 3, "spread over the functions: %s" % entries(two))
        check(entries(two) == entries(main.make_mutants(folder, path, 3, 7, None)), "the same for a seed")

    class Named:
        def __init__(self, name):
            self.name = name

    apart = [t.name for t in testrun.names_apart([Named("GCodeFile.1"), Named("GCodeFile.2"), Named("GCodeFile.1"),
                                                  Named("GCodeFile.1")])]
    check(apart == ["GCodeFile.1", "GCodeFile.2", "GCodeFile.1#2", "GCodeFile.1#3"],
          "a test name met again in another folder is kept apart: %s" % apart)

    for relative, patterns, expected in [
            ("triangles/data/src/mesh/MStlPointList.cpp", [], True),
            ("triangles/data/src/mesh/MStlPointList.cpp", ["triangles/data/src/mesh/*"], True),
            ("triangles/data/src/mesh/MStlPointList.cpp", ["triangles/data/src/editing/*", "*/MStlPoint*.cpp"], True),
            ("triangles/data/src/mesh/MStlPointList.cpp", ["triangles/data/src/editing/*"], False),
            ("triangles/data/src/mesh/MStlPointList.cpp", ["*/mstlpointlist.cpp"], False)]:
        check(main.wanted(relative, patterns) == expected, "--files %s for %s" % (patterns, relative))

    text, replacement = "Reset(a, b);\n    Move(x, y);", "Move(x, y);\n    Print(\"\\n\"); // \\"
    line = listfile.format_entry("geometry/src/Shape.cpp", 18, text, replacement, "in Shape::Shape (given)")
    check(listfile.parse([line], "list") == [("geometry/src/Shape.cpp", 18, text, replacement)],
          "a list line reads back as written: %s" % line)
    check(listfile.parse(["a.cpp:3: Move(x, y); =>"], "list") == [("a.cpp", 3, "Move(x, y);", "")],
          "an empty replacement")
    multi = "Reset(a, b); } bool"
    check(listfile.locate(SOURCE, 18, multi) is not None, "a text spanning lines is found, blanks matching any blanks")
    check(listfile.locate(SOURCE, 17, "Reset(a, b);") is None, "a text is found only at its own line")
    try:
        listfile.parse(["a.cpp:3: Move(x, y);"], "list")
        check(False, "a line without its replacement is refused")
    except ValueError:
        pass

    for failure in FAILURES:
        print("FAILED: " + failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main_test())
