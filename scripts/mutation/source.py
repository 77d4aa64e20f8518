"""Reading a C++ source for mutation: its code with comments, literals' text and preprocessor lines
blanked out (so that nothing is mutated inside them), and the functions it defines."""
import bisect
import re

KEYWORDS_BEFORE_PAREN = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch", "noexcept",
    "static_assert", "requires", "co_return", "co_await", "throw", "new", "delete", "typeid", "alignas",
    "else", "do", "case", "assert",
}


def mask(text):
    """The text with comments, the contents of string and character literals and preprocessor lines
    replaced by blanks; newlines and every other offset are kept, so positions map one to one."""
    out = list(text)
    n = len(text)
    i = 0
    line_start = True

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                if text.startswith("/*", j):
                    end = text.find("*/", j + 2)
                    j = n if end < 0 else end + 2
                    continue
                j += 1
            blank(i, j)
            i = j
            continue
        line_start = False
        if c == "\n":
            line_start = True
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            j = n if end < 0 else end + len(delimiter) + 2
            blank(i + 2, j - 1)
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
        else:
            i += 1
    return "".join(out)


class Function:
    def __init__(self, name, header_line, body_start, body_end):
        self.name = name
        self.header_line = header_line  # line (1-based) where its declaration starts
        self.body_start = body_start  # offset of "{"
        self.body_end = body_end  # offset of the matching "}"


TEMPLATE_ARGS = re.compile(r"<[^<>()]*>")
NAME_BEFORE_PAREN = re.compile(r"((?:[A-Za-z_]\w*\s*::\s*)*(?:~\s*)?(?:operator\s*(?:\(\s*\)|[^\s(]+)|[A-Za-z_]\w*))\s*$")
CLASS_NAME = re.compile(r"\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)")


def _classify(header):
    """('namespace' | 'class' | 'function' | 'other', name) of the braces that follow a header."""
    stripped = header.strip()
    while stripped.startswith("template"):
        depth = 0
        for k, ch in enumerate(stripped):
            if ch == "<":
                depth += 1
            elif ch == ">":
                depth -= 1
                if depth == 0:
                    stripped = stripped[k + 1:].strip()
                    break
        else:
            break
    if re.match(r"^(inline\s+)?namespace\b", stripped) or re.match(r'^extern\s*"', stripped):
        return "namespace", None
    paren = stripped.find("(")
    before = stripped if paren < 0 else stripped[:paren]
    if re.search(r"\b(class|struct|union|enum)\b", before):
        found = CLASS_NAME.search(before)
        return "class", found.group(1) if found else None
    if paren < 0:
        return "other", None
    # An initialiser (" = {", a lambda assigned at namespace scope) is no function.
    if re.search(r"(?<![=!<>+\-*/%&|^])=(?!=)", before) and "operator" not in before:
        return "other", None
    name_part = before
    if re.search(r"operator\s*$", before) and stripped[paren:].startswith("()"):
        name_part = before + "()"
    previous = None
    while previous != name_part:
        previous = name_part
        name_part = TEMPLATE_ARGS.sub("", name_part)
    found = NAME_BEFORE_PAREN.search(name_part)
    if not found:
        return "other", None
    name = re.sub(r"\s+", "", found.group(1))
    if name in KEYWORDS_BEFORE_PAREN:
        return "other", None
    return "function", name


def functions(masked):
    """The functions defined in a masked source, outermost bodies only (lambdas inside count as their
    function's), with member functions defined in a class named Class::name."""
    found = []
    stack = []  # (kind, name, header_line, offset)
    boundary = 0  # where the current header starts: after the last ";", "{" or "}" outside a body
    paren = 0
    line_starts = [0] + [m.end() for m in re.finditer("\n", masked)]

    def line_of(offset):
        return bisect.bisect_right(line_starts, offset)

    for i, ch in enumerate(masked):
        inside_body = any(kind in ("function", "other") for kind, _, _, _ in stack)
        if ch == "(":
            paren += 1
        elif ch == ")":
            paren = max(0, paren - 1)
        elif ch == "{":
            if inside_body:
                stack.append(("block", None, 0, i))
                continue
            header = masked[boundary:i]
            previous = masked[i - 1] if i > 0 else " "
            if previous.isalnum() or previous in "_>]" or paren > 0:
                # A brace initialiser of a member or base in a constructor's list: part of the header.
                stack.append(("init", None, 0, i))
                continue
            kind, name = _classify(header)
            if kind == "function":
                classes = [n for k, n, _, _ in stack if k == "class" and n]
                if classes and "::" not in name:
                    name = "::".join(classes) + "::" + name
                # An access specifier before a member's declaration is no part of it.
                lead = re.match(r"\s*(?:(?:public|protected|private)\s*:(?!:)\s*)*", header)
                start = boundary + lead.end()
                stack.append(("function", name, line_of(start), i))
            else:
                stack.append((kind, name, 0, i))
            boundary = i + 1
        elif ch == "}":
            if not stack:
                boundary = i + 1
                continue
            kind, name, header_line, start = stack.pop()
            if kind == "function":
                found.append(Function(name, header_line, start, i))
            if kind != "init" and not any(k in ("function", "other") for k, _, _, _ in stack):
                boundary = i + 1
        elif ch == ";" and not inside_body and paren == 0:
            boundary = i + 1
    return sorted(found, key=lambda f: f.body_start)


def function_at(funcs, offset):
    """The function whose body holds the offset, or None."""
    for f in funcs:
        if f.body_start < offset < f.body_end:
            return f
    return None
