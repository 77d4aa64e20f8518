#!/usr/bin/env python3
"""scripts/build configures the tree with the same compile commands whatever the number of build jobs, and
whatever the cores the process may use: a build with another job count rebuilds nothing. A scratch build
folder is configured through scripts/build, with a stand-in cmake that configures with the real one and
builds nothing, then configured again with another job count, and its compile_commands.json compared.

Usage: build_flags_test.py <cmake>
"""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.path.join(ROOT, "scripts", "build")


def stand_in_cmake(folder, real):
    """A cmake on PATH that configures with `real` and leaves out every build."""
    path = os.path.join(folder, "cmake")
    with open(path, "w", encoding="utf-8") as script:
        script.write("#!/bin/sh\n"
                     "for word in \"$@\"; do [ \"$word\" = --build ] && exit 0; done\n"
                     f"exec '{real}' \"$@\"\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def configure(build, path, jobs, one_core):
    env = dict(os.environ, PATH=path, TREV_BUILD_DIR=build)
    env.pop("TREV_JOBS", None)
    if jobs is not None:
        env["TREV_JOBS"] = str(jobs)
    command = [BUILD]
    if one_core:
        command = ["taskset", "-c", "0"] + command
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit(f"scripts/build failed for {build}:\n{done.stdout[-4000:]}")


def commands(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as entries:
        return {entry["file"]: entry["command"] for entry in json.load(entries)}


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    scratch = tempfile.mkdtemp(prefix="build-flags-", dir=os.environ.get("TEST_TMPDIR"))
    try:
        tools = os.path.join(scratch, "bin")
        os.makedirs(tools)
        stand_in_cmake(tools, argv[1])
        path = tools + os.pathsep + os.environ.get("PATH", "")
        # One job on one core, then more jobs than the machine could give memory for.
        build = os.path.join(scratch, "build")
        configure(build, path, None if shutil.which("taskset") else 1, shutil.which("taskset") is not None)
        a = commands(build)
        configure(build, path, 100000, False)
        b = commands(build)
        if not a:
            sys.exit("no compile commands")
        if a.keys() != b.keys():
            sys.exit(f"the sources differ: {sorted(a.keys() ^ b.keys())[:5]}")
        changed = [name for name in a if a[name] != b[name]]
        if changed:
            name = changed[0]
            sys.exit(f"{len(changed)} of {len(a)} compile commands differ with the job count, as\n"
                     f"{name}:\n  {a[name]}\n  {b[name]}")
        print(f"{len(a)} compile commands, the same for one job and for 100000")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv)
