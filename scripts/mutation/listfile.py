"""The line format of mutants, which --list reads and the lists of survivors are written in:

    <file>:<line>: <text> => <replacement>  # <anything>

<file> below the source root, <line> the line <text> starts on. <text> is found as its first match from
the start of that line (a run of blanks in it matches any run of blanks, newlines included, so a text may
span lines) and must start on that line; it is replaced by <replacement> as written. In both, "\\n" stands
for a newline and "\\\\" for a backslash. The first " => " ends the text; two blanks and "# " start a
comment, which is ignored, as are empty lines and lines starting with "#"."""
import re

LOCATION = re.compile(r"^(\S+?):(\d+):\s?(.*)$")
COMMENT = re.compile(r"\s{2,}# .*$")


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def unescape(text):
    return re.sub(r"\\(\\|n)", lambda m: "\n" if m.group(1) == "n" else "\\", text)


def pattern_of(text):
    pieces = re.split(r"\s+", text.strip())
    return r"\s+".join(re.escape(p) for p in pieces)


def format_entry(path, line, text, replacement, comment=None):
    entry = "%s:%d: %s => %s" % (path, line, escape(text), escape(replacement))
    return entry + ("  # " + comment if comment else "")


def parse(lines, where):
    """[(file, line, text, replacement)] of a list; a malformed line raises ValueError naming it."""
    entries = []
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        found = LOCATION.match(line.strip())
        rest = COMMENT.sub("", found.group(3)) if found else ""
        if not found or " => " not in rest and not rest.endswith(" =>"):
            raise ValueError("%s:%d: not '<file>:<line>: <text> => <replacement>': %s" % (where, number, line))
        if " => " in rest:
            text, replacement = rest.split(" => ", 1)
        else:
            text, replacement = rest[:-3], ""
        if not text.strip():
            raise ValueError("%s:%d: no text to replace" % (where, number))
        entries.append((found.group(1), int(found.group(2)), unescape(text.strip()), unescape(replacement.strip())))
    return entries


def locate(content, line, text):
    """(start, end) of the text's first match from the start of the line, when it starts on that line."""
    starts = [0] + [m.end() for m in re.finditer("\n", content)]
    if line < 1 or line > len(starts):
        return None
    begin = starts[line - 1]
    end_of_line = starts[line] if line < len(starts) else len(content) + 1
    found = re.compile(pattern_of(text)).search(content, begin)
    if not found or found.start() >= end_of_line:
        return None
    return found.start(), found.end()
