"""How the build compiles and links a library, and the compile and link of one mutant in a folder of
its own: the translation unit holding the source (its unity batch, or the source alone) is compiled with
its command from compile_commands.json, reading the mutated copy instead of the source, and the library
is linked with its command from build.ninja into the mutant's folder. Nothing of the build is written."""
import json
import os
import re
import shlex
import subprocess

UNITY_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"\s*$', re.M)
TARGET_OF_OBJECT = re.compile(r"CMakeFiles/([^/]+)\.dir/")
LINK_RULE = re.compile(r"^build (\S+): C(?:XX)?_SHARED_LIBRARY_LINKER__(\S+)_[A-Za-z]+ ", re.M)


class Unit:
    """One compiler run of the build: its command, its object and the sources it reads."""

    def __init__(self, entry):
        self.directory = entry["directory"]
        self.command = entry.get("command") or shlex.join(entry["arguments"])
        self.file = os.path.normpath(os.path.join(self.directory, entry["file"]))
        self.output = entry.get("output") or self._output_of_command()
        found = TARGET_OF_OBJECT.search(self.output)
        self.target = found.group(1) if found else None
        self.unity = "/Unity/unity_" in self.file
        if self.unity:
            with open(self.file, encoding="utf-8") as unity:
                self.sources = [os.path.normpath(p) for p in UNITY_INCLUDE.findall(unity.read())]
        else:
            self.sources = [self.file]

    def _output_of_command(self):
        args = shlex.split(self.command)
        return args[args.index("-o") + 1]


class Build:
    def __init__(self, root, build):
        self.root = root
        self.build = build
        path = os.path.join(build, "compile_commands.json")
        if not os.path.exists(path):
            raise SystemExit("mutants: %s is missing: build the tree first (scripts/build)" % path)
        with open(path, encoding="utf-8") as commands:
            self.units = [Unit(e) for e in json.load(commands)]
        with open(os.path.join(build, "build.ninja"), encoding="utf-8") as ninja:
            text = ninja.read()
        self.library_files = {}
        for output, rule_target in LINK_RULE.findall(text):
            name = re.sub(r"\.([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), rule_target)
            self.library_files[name] = output

    def units_of(self, target):
        return [u for u in self.units if u.target == target]

    def sources_of(self, target):
        """The library's own sources below the root, sorted."""
        found = set()
        for unit in self.units_of(target):
            for source in unit.sources:
                if source.startswith(self.root + os.sep) and not source.startswith(self.build + os.sep):
                    found.add(source)
        return sorted(found)

    def unit_of(self, target, source):
        for unit in self.units_of(target):
            if source in unit.sources:
                return unit
        return None

    def owner_of(self, source):
        """The shared library whose compile reads the source, or None."""
        for unit in self.units:
            if source in unit.sources and unit.target in self.library_files:
                return unit.target
        return None

    def link_commands(self, target):
        """The commands (argument lists) that link the library, and its file below the build folder."""
        output = self.library_files.get(target)
        if output is None:
            raise SystemExit("mutants: %s is no shared library of this build" % target)
        command = subprocess.run(["ninja", "-C", self.build, "-t", "commands", "-s", output], check=True,
                                 capture_output=True, text=True).stdout.strip().splitlines()[-1]
        steps, current = [], []
        for token in shlex.split(command):
            if token == "&&":
                steps.append(current)
                current = []
            else:
                current.append(token)
        steps.append(current)
        return [s for s in steps if s and s != [":"]], output


def _compile_arguments(unit, source_file, object_file, original_folder):
    args = shlex.split(unit.command)
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out = []
    skip = False
    for k, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg in ("-MT", "-MF", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD"):
            continue
        if arg == "-o":
            out += ["-o", object_file]
            skip = True
            continue
        if arg == "-c":
            out += ["-c", source_file]
            skip = True
            continue
        out.append(arg)
    # Quoted includes of the source that name files beside it are found beside the original.
    return out[:1] + ["-iquote", original_folder] + out[1:]


def build_mutant(build, target, source, mutated_text, folder, link):
    """Compiles and links the mutated library into <folder>/lib; None, or the first lines of the error."""
    unit = build.unit_of(target, source)
    if unit is None:
        return "no compile command of %s reads %s" % (target, source)
    os.makedirs(os.path.join(folder, "src"), exist_ok=True)
    os.makedirs(os.path.join(folder, "lib"), exist_ok=True)
    copy = os.path.join(folder, "src", os.path.basename(source))
    with open(copy, "w", encoding="utf-8") as out:
        # Messages, assertions and __FILE__ name the original source.
        out.write('#line 1 "%s"\n' % source)
        out.write(mutated_text)
    compiled = copy
    if unit.unity:
        with open(unit.file, encoding="utf-8") as original:
            unity = original.read()
        unity = UNITY_INCLUDE.sub(lambda m: '#include "%s"' % copy if os.path.normpath(m.group(1)) == source
                                  else m.group(0), unity)
        compiled = os.path.join(folder, "unity.cxx")
        with open(compiled, "w", encoding="utf-8") as out:
            out.write(unity)
    object_file = os.path.join(folder, "unit.o")
    args = _compile_arguments(unit, compiled, object_file, os.path.dirname(source))
    done = subprocess.run(args, cwd=unit.directory, capture_output=True, text=True)
    if done.returncode != 0:
        return _first_error(done.stderr) or "the compiler failed (exit %d)" % done.returncode
    steps, output = link
    library_file = os.path.join(folder, "lib", os.path.basename(output))
    soname = None
    for step in steps:
        args = []
        for k, arg in enumerate(step):
            if arg == unit.output:
                arg = object_file
            elif k > 0 and step[k - 1] == "-o" and arg == output:
                arg = library_file
            found = re.match(r"^-Wl,-soname,(.+)$", arg)
            if found:
                soname = found.group(1)
            args.append(arg)
        done = subprocess.run(args, cwd=build.build, capture_output=True, text=True)
        if done.returncode != 0:
            return "link: " + (_first_error(done.stderr) or "exit %d" % done.returncode)
    if soname and soname != os.path.basename(library_file):
        os.symlink(os.path.basename(library_file), os.path.join(folder, "lib", soname))
    return None


def _first_error(stderr):
    for line in stderr.splitlines():
        if "error" in line:
            return line.strip()[:300]
    return stderr.strip().splitlines()[0][:300] if stderr.strip() else None


def check_runpath(binaries):
    """The binaries that carry an RPATH (searched before LD_LIBRARY_PATH) instead of a RUNPATH."""
    bound = []
    for binary in binaries:
        done = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True)
        if "(RPATH)" in done.stdout and "(RUNPATH)" not in done.stdout:
            bound.append(binary)
    return bound
