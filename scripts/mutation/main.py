"""scripts/mutants: which changes of a library's code no test notices. See the usage in scripts/mutants."""
import argparse
import concurrent.futures
import fnmatch
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading

import listfile
import operators
import scheduler
import source
import testrun
import toolchain


def parse_arguments(root):
    parser = argparse.ArgumentParser(prog="scripts/mutants", description="Mutants of libraries and the tests that catch them.")
    parser.add_argument("libraries", nargs="*", help="CMake targets of shared libraries, e.g. TrevSDK.Math.MathCore")
    parser.add_argument("--list", metavar="FILE", help="run the mutants of FILE instead of made ones")
    parser.add_argument("--per-file", type=int, default=4, metavar="N", help="mutants made per source file (4)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the choice of mutants (1)")
    parser.add_argument("-j", "--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 3),
                        help="builds and tests run at once, each test on an X server of its own (a third of the cores)")
    parser.add_argument("--own-tests", action="store_true",
                        help="run only the library's own tests, not those of the libraries that link it")
    parser.add_argument("--build", default=os.environ.get("TREV_BUILD_DIR", os.path.join(root, "build")),
                        help="the build folder (TREV_BUILD_DIR, or build/)")
    parser.add_argument("--coverage", default=os.path.join(root, "build-coverage", "coverage", "coverage.json"),
                        help="scripts/coverage's data (build-coverage/coverage/coverage.json); mutants only on the "
                             "lines it says some test runs. Without the file, every line of a function")
    parser.add_argument("--files", action="append", default=[], metavar="GLOB",
                        help="make mutants only in the library's sources whose path from the top folder matches GLOB "
                             "(fnmatch, repeatable), e.g. 'triangles/data/src/mesh/*'")
    parser.add_argument("--keep", action="store_true", help="keep each mutant's folder (sources, objects, library)")
    arguments = parser.parse_args()
    if bool(arguments.list) == bool(arguments.libraries):
        parser.error("name libraries or give --list FILE")
    arguments.build = os.path.abspath(arguments.build)
    return arguments


def read_coverage(path):
    """{file below the root: {line: count}}, or None without data."""
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as data:
        report = json.load(data)
    counts = {}
    for record in report.get("files", []):
        lines = counts.setdefault(record["file"], {})
        for line in record.get("lines", []):
            if not line.get("gcovr/noncode") and not line.get("gcovr/excluded"):
                lines[line["line_number"]] = lines.get(line["line_number"], 0) + line["count"]
    return counts


def run_lines(counts, funcs, line_of):
    """The lines of the functions' bodies that some test runs; a line gcov has no count for (a
    statement's continuation) goes with the line before it."""
    lines = set()
    for f in funcs:
        first, last = line_of(f.body_start), line_of(f.body_end)
        count = 0
        for line in range(first, last + 1):
            if line in counts:
                count = counts[line]
            if count > 0 and counts is not None:
                lines.add(line)
    return lines


def wanted(relative, patterns):
    """Whether a source, by its path from the top folder, is one of those --files names (all when none)."""
    return not patterns or any(fnmatch.fnmatchcase(relative, p) for p in patterns)


def make_mutants(root, path, per_file, seed, counts):
    """The mutants chosen in one source: spread over its functions, repeatable for a seed."""
    with open(path, encoding="utf-8") as original:
        raw = original.read()
    masked = source.mask(raw)
    funcs = source.functions(masked)
    starts = [0] + [m.end() for m in re.finditer("\n", raw)]

    def line_of(offset):
        import bisect
        return bisect.bisect_right(starts, offset)

    relative = os.path.relpath(path, root)
    rng = random.Random("%d:%s" % (seed, relative))
    eligible = run_lines(counts, funcs, line_of) if counts is not None else None
    raw_lines, masked_lines = raw.split("\n"), masked.split("\n")
    by_function = {}
    for f in funcs:
        first, last = line_of(f.body_start), line_of(f.body_end)
        code = masked[starts[f.header_line - 1]:f.body_end]
        for line in range(first, last + 1):
            if eligible is not None and line not in eligible:
                continue
            text = masked_lines[line - 1]
            if line == first:
                text = " " * (f.body_start - starts[line - 1] + 1) + text[f.body_start - starts[line - 1] + 1:]
            if line == last:
                text = text[:f.body_end - starts[line - 1]]
            by_function.setdefault((f.body_start, f.name), []).extend(
                operators.line_mutants(relative, line, raw_lines[line - 1], text, f.name, code, rng))
    groups = [list(m) for _, m in sorted(by_function.items())]
    for group in groups:
        rng.shuffle(group)
    rng.shuffle(groups)
    chosen = []
    while len(chosen) < per_file and any(groups):
        for group in groups:
            if group and len(chosen) < per_file:
                chosen.append(group.pop())
    return sorted(chosen, key=lambda m: (m.line, m.text))


def apply(root, mutant):
    """The mutated text of the mutant's source, or None when its text is not found at its line."""
    with open(os.path.join(root, mutant.path), encoding="utf-8") as original:
        content = original.read()
    found = listfile.locate(content, mutant.line, mutant.text)
    if found is None:
        return None
    return content[:found[0]] + mutant.replacement + content[found[1]:]


class Run:
    """Builds and tests the mutants (scheduler.py) and says what became of each as it is decided."""

    def __init__(self, root, arguments, build, total, displays):
        self.root = root
        self.arguments = arguments
        self.build = build
        self.folder = os.path.join(arguments.build, "mutants")
        self.lock = threading.Lock()
        self.done = 0
        self.total = total
        self.links = {}
        self.displays = displays

    def _folder(self, mutation):
        return os.path.join(self.folder, "work", str(os.getpid()), str(mutation.number))

    def _link_of(self, library):
        with self.lock:
            if library not in self.links:
                self.links[library] = self.build.link_commands(library)
            return self.links[library]

    def build_one(self, mutation):
        mutant, folder = mutation.mutant, self._folder(mutation)
        shutil.rmtree(folder, ignore_errors=True)
        mutated = apply(self.root, mutant)
        if mutated is None:
            return "not found", "the text is not at that line"
        error = toolchain.build_mutant(self.build, mutation.library, os.path.join(self.root, mutant.path), mutated,
                                       folder, self._link_of(mutation.library))
        return ("did not compile", error) if error else None

    def test_one(self, mutation, test):
        folder = self._folder(mutation)
        return testrun.run_test(test, folder, os.path.join(folder, "lib"), testrun.timeout_of(test), self.displays)[0]

    def finish(self, mutation):
        if not self.arguments.keep:
            shutil.rmtree(self._folder(mutation), ignore_errors=True)
        mutant = mutation.mutant
        self.done += 1
        print("[%d/%d] %-15s %s" % (self.done, self.total, mutant.outcome,
                                    listfile.format_entry(mutant.path, mutant.line, mutant.text, mutant.replacement)),
              flush=True)


def baseline(tests, jobs, folder, build_folder, displays):
    """Runs each test once against the build as it is, for its own time; drops (and names) those that do
    not pass. The times are kept in times.json and used again while the test's binary and every library
    of the build are as they were."""
    path = os.path.join(folder, "times.json")
    libraries = os.path.join(build_folder, "lib")
    newest_library = max((os.path.getmtime(os.path.join(libraries, f)) for f in os.listdir(libraries)), default=0)
    known = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as times:
            known = json.load(times)

    def stamp(test):
        binary = test.command[0]
        return max(newest_library, os.path.getmtime(binary) if os.path.exists(binary) else 0)

    locks = {}
    for test in tests:
        for lock in testrun.shared_locks(test, displays):
            locks.setdefault(lock, threading.Lock())

    def once(test):
        held = [locks[lock] for lock in sorted(testrun.shared_locks(test, displays))]
        for lock in held:
            lock.acquire()
        try:
            return _once(test)
        finally:
            for lock in held:
                lock.release()

    def _once(test):
        outcome, seconds = testrun.run_test(test, os.path.join(folder, "work", "baseline-%d" % os.getpid()), None,
                                            1800, displays)
        test.seconds = seconds
        return test, outcome

    kept, pending = [], []
    for test in tests:
        record = known.get(test.name)
        if record and record[1] == stamp(test):
            test.seconds = record[0]
            kept.append(test)
        else:
            pending.append(test)
    if pending:
        print("mutants: %d tests once on the unchanged build, for their own times" % len(pending), flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for test, outcome in pool.map(once, pending):
            if outcome == "passed":
                kept.append(test)
                known[test.name] = [test.seconds, stamp(test)]
            else:
                known.pop(test.name, None)
                print("mutants: %s %s on the unchanged build; left out" % (test.name, outcome), file=sys.stderr)
    shutil.rmtree(os.path.join(folder, "work", "baseline-%d" % os.getpid()), ignore_errors=True)
    with open(path, "w", encoding="utf-8") as times:
        json.dump(known, times, indent=0, sort_keys=True)
    return kept


def check_build(build, outputs):
    """Stops when an object of the targets is older than a file it was compiled from (ninja's record of
    each compile's headers), or a library or binary is older than one of its own objects: the mutants
    would be linked with or tested by stale code. (A dry run of ninja cannot tell: the tree's globs always
    look stale to it.) <outputs>: {target: the file it links}."""
    units = [u for u in build.units if u.target in outputs]
    target_of = {u.output: u.target for u in units}
    done = subprocess.run(["ninja", "-C", build.build, "-t", "deps"] + sorted(target_of), capture_output=True,
                          text=True)
    stale = []
    current = None
    newest = {}
    for line in done.stdout.splitlines():
        if line and not line.startswith(" "):
            name = line.split(":")[0]
            current = os.path.join(build.build, name)
            built = os.path.getmtime(current) if os.path.exists(current) else 0
            target = target_of.get(name)
            newest[target] = max(newest.get(target, 0), built)
            if not built:
                stale.append(current)
        elif line.strip() and current:
            dependency = os.path.normpath(os.path.join(build.build, line.strip()))
            if os.path.exists(dependency) and os.path.getmtime(dependency) > os.path.getmtime(current):
                stale.append(current)
                current = None
    for target, output in outputs.items():
        if not os.path.exists(output) or os.path.getmtime(output) < newest.get(target, 0):
            stale.append(output)
    if stale:
        raise SystemExit("mutants: the build in %s is not up to date (%s): run scripts/build first"
                         % (build.build, ", ".join(sorted(set(os.path.relpath(s, build.build) for s in stale))[:5])))


def comment_of(mutant):
    text = "in %s (%s)" % (mutant.function or "?", mutant.kind)
    if mutant.outcome == "caught":
        text += ": caught by " + mutant.detail
    elif mutant.outcome == "timed out":
        text += ": timed out in " + mutant.detail
    elif mutant.outcome in ("did not compile", "not found"):
        text += ": %s: %s" % (mutant.outcome, mutant.detail)
    else:
        text += ": " + mutant.outcome
    return text


def summary_of(name, mutants):
    made = len(mutants)
    timed = sum(1 for m in mutants if m.outcome == "timed out")
    caught = sum(1 for m in mutants if m.outcome == "caught") + timed
    survived = sum(1 for m in mutants if m.outcome == "survived")
    failed = sum(1 for m in mutants if m.outcome == "did not compile")
    missing = sum(1 for m in mutants if m.outcome == "not found")
    line = "%s: %d made, %d caught (%d timed out), %d survived, %d did not compile" % (
        name, made, caught, timed, survived, failed)
    return line + (", %d not found" % missing if missing else "")


def write_lists(folder, name, mutants, how):
    os.makedirs(folder, exist_ok=True)
    heading = ["# " + summary_of(name, mutants), "# " + how]
    survivors = [m for m in mutants if m.outcome == "survived"]
    with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(heading + ["# The mutants no test caught, as --list takes them:"]) + "\n")
        for m in survivors:
            out.write(listfile.format_entry(m.path, m.line, m.text, m.replacement, "in %s (%s)" % (m.function, m.kind)) + "\n")
    with open(os.path.join(folder, name + ".all.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(heading + ["# Every mutant and what became of it:"]) + "\n")
        for m in mutants:
            out.write(listfile.format_entry(m.path, m.line, m.text, m.replacement, comment_of(m)) + "\n")


def update_summary(folder, lines):
    """summary.txt: a line per library, the latest run's."""
    path = os.path.join(folder, "summary.txt")
    kept = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            for line in old.read().splitlines():
                kept[line.split(":")[0]] = line
    for line in lines:
        kept[line.split(":")[0]] = line
    with open(path, "w", encoding="utf-8") as out:
        out.write("".join(kept[k] + "\n" for k in sorted(kept)))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    arguments = parse_arguments(root)
    build = toolchain.Build(root, arguments.build)
    graph = testrun.Graph(os.path.join(arguments.build, "layers.txt"))
    for library in arguments.libraries:
        if library not in build.library_files:
            raise SystemExit("mutants: %s is no shared library of %s" % (library, arguments.build))

    # The mutants, by library.
    work = {}
    if arguments.list:
        with open(arguments.list, encoding="utf-8") as given:
            entries = listfile.parse(given.read().splitlines(), arguments.list)
        for path, line, text, replacement in entries:
            absolute = os.path.normpath(os.path.join(root, path))
            library = build.owner_of(absolute)
            if library is None:
                raise SystemExit("mutants: no library of %s compiles %s" % (arguments.build, path))
            with open(absolute, encoding="utf-8") as original:
                content = original.read()
            found = listfile.locate(content, line, text)
            funcs = source.functions(source.mask(content))
            owner = source.function_at(funcs, found[0]) if found else None
            work.setdefault(library, []).append(operators.Mutant(
                os.path.relpath(absolute, root), line, text, replacement, "given", owner.name if owner else None))
        how = "given in %s" % arguments.list
    else:
        coverage = read_coverage(arguments.coverage)
        if coverage is not None and any(os.path.getmtime(os.path.join(root, p)) > os.path.getmtime(arguments.coverage)
                                        for p in coverage if os.path.exists(os.path.join(root, p))):
            print("mutants: some sources changed after %s was written: their lines may have moved"
                  % arguments.coverage, file=sys.stderr)
        for library in arguments.libraries:
            sources = build.sources_of(library)
            relative = [os.path.relpath(s, root) for s in sources]
            known = coverage is not None and any(r in coverage for r in relative)
            if coverage is not None and not known:
                print("mutants: %s has no coverage data; every line of its functions is used" % library, file=sys.stderr)
            mutants = []
            for path, rel in zip(sources, relative):
                if not wanted(rel, arguments.files):
                    continue
                counts = coverage.get(rel, {}) if known else None
                mutants += make_mutants(root, path, arguments.per_file, arguments.seed, counts)
            work[library] = mutants
        how = "seed %d, %d per file%s, %s, %s tests" % (
            arguments.seed, arguments.per_file,
            " of %s" % " ".join(arguments.files) if arguments.files else "",
            "lines the coverage data says run" if coverage is not None else "every line of a function",
            "own" if arguments.own_tests else "own and users'")

    # The tests, by library, and their own times on the unchanged build.
    every_test = testrun.read_tests(arguments.build)
    chosen = {}
    for library in work:
        tests = testrun.tests_of(library, every_test, graph, arguments.build, arguments.own_tests)
        own = [t for t in tests if library in t.labels or os.path.basename(t.command[0]) == library + ".Tests"]
        chosen[library] = own + [t for t in tests if t not in own]
        if not tests:
            raise SystemExit("mutants: no test runs %s" % library)
    binaries = {t.command[0] for tests in chosen.values() for t in tests if t.command[0].startswith(arguments.build)}
    outputs = {os.path.basename(b): b for b in binaries}
    outputs.update({l: os.path.join(arguments.build, build.library_files[l]) for l in work})
    check_build(build, outputs)
    bound = toolchain.check_runpath(sorted(binaries))
    if bound:
        raise SystemExit("mutants: these binaries carry an RPATH, which the loader searches before LD_LIBRARY_PATH, so "
                         "they would not load a mutant's library (link with -Wl,--enable-new-dtags):\n  "
                         + "\n  ".join(bound))
    unique = {t.name: t for tests in chosen.values() for t in tests}
    folder = os.path.join(arguments.build, "mutants")
    os.makedirs(folder, exist_ok=True)
    with testrun.Displays(arguments.jobs) as displays:
        kept = {t.name for t in baseline(list(unique.values()), arguments.jobs, folder, arguments.build, displays)}
        for library in chosen:
            # Own tests first, each part quickest first: most mutants are caught early.
            tests = [t for t in chosen[library] if t.name in kept]
            own = sorted((t for t in tests if library in t.labels or os.path.basename(t.command[0]) == library + ".Tests"),
                         key=lambda t: t.seconds)
            chosen[library] = own + sorted((t for t in tests if t not in own), key=lambda t: t.seconds)
            print("mutants: %s: %d mutants, %d tests (%d own) of %.0f s, which each survivor runs" % (
                library, len(work[library]), len(tests), len(own), sum(t.seconds for t in tests)), flush=True)

        total = sum(len(m) for m in work.values())
        run = Run(root, arguments, build, total, displays)
        mutations = [scheduler.Mutation(n, m, library, chosen[library])
                     for n, (library, m) in enumerate((l, m) for l in sorted(work) for m in work[l])]
        scheduler.Scheduler(mutations, arguments.jobs, run.build_one, run.test_one, run.finish,
                            lambda test: testrun.shared_locks(test, displays)).run()
    if not arguments.keep:
        shutil.rmtree(os.path.join(folder, "work", str(os.getpid())), ignore_errors=True)

    if arguments.list:
        mutants = [m for library in sorted(work) for m in work[library]]
        name = "list-" + os.path.splitext(os.path.basename(arguments.list))[0]
        write_lists(folder, name, mutants, how)
        print(summary_of(name, mutants))
        for m in mutants:
            print("  " + listfile.format_entry(m.path, m.line, m.text, m.replacement, comment_of(m)))
        print("mutants: %s/%s.all.txt" % (folder, name))
    else:
        lines = []
        for library in sorted(work):
            write_lists(folder, library, work[library], how)
            lines.append(summary_of(library, work[library]))
        update_summary(folder, lines)
        print("\n".join(lines))
        print("mutants: survivors in %s/<library>.txt, every mutant in <library>.all.txt, summary.txt" % folder)


if __name__ == "__main__":
    main()
