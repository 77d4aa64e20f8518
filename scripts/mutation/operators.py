"""The mutants a line of code offers. Each is a change of one piece of one line, written as the piece's
exact text and its replacement, with as much of the line around it as makes the text the first of its
kind on the line (the list format finds a text by its first match from the line's start)."""
import re

from listfile import pattern_of

COMPARISON = re.compile(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)")
TURNED = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
LOGICAL = re.compile(r"(?<=\s)(&&|\|\|)(?=\s)")
NOT = re.compile(r"!(?=[A-Za-z_(*])")
ARITHMETIC = re.compile(r"(?<=\s)(\+|-|\+=|-=)(?=\s)")
SWAPPED = {"+": "-", "-": "+", "+=": "-=", "-=": "+="}
NUMBER = re.compile(r"(?<![\w.'])(\d+\.\d*(?:[eE][+-]?\d+)?|\d+[eE][+-]?\d+|\.\d+(?:[eE][+-]?\d+)?|\d+)([uUlLfF]*)(?![\w.'])")
RETURN_BOOL = re.compile(r"\breturn\s+(true|false)\s*;")
CALL_STATEMENT = re.compile(
    r"^((?:[A-Za-z_]\w*(?:<[^;]*?>)?\s*(?:::|\.|->)\s*)*([A-Za-z_]\w*)\s*(?:<[^;]*?>)?\s*\(.*\)\s*;)\s*$")
SIMPLE_ARGUMENT = re.compile(r"^(?:[A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*|-?\d+(?:\.\d*)?[fFuUlL]*)$")
NOT_CALLS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch", "static_assert",
             "assert", "throw", "delete", "new", "typeid", "co_return", "co_await", "case", "else", "do"}


class Mutant:
    def __init__(self, path, line, text, replacement, kind, function):
        self.path = path
        self.line = line
        self.text = text
        self.replacement = replacement
        self.kind = kind
        self.function = function


def _balanced(code):
    depth = 0
    for ch in code:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth < 0:
                return False
    return depth == 0


def _in_context(raw, start, end, replacement, widen):
    """(text, replacement) of the change of raw[start:end], widened by whole words on both sides (at
    least <widen> times, so that a person sees what an operator joins) until the text's first match on
    the line is this one."""
    left, right = start, end
    while True:
        text = raw[left:right]
        found = re.search(pattern_of(text), raw)
        if widen <= 0 and found and found.start() == left:
            return text, raw[left:start] + replacement + raw[end:right]
        if left == 0 and right == len(raw):
            return None if widen > 0 and not (found and found.start() == left) else \
                (text, raw[left:start] + replacement + raw[end:right])
        widen -= 1
        while left > 0 and raw[left - 1].isspace():
            left -= 1
        while left > 0 and not raw[left - 1].isspace():
            left -= 1
        while right < len(raw) and raw[right].isspace():
            right += 1
        while right < len(raw) and not raw[right].isspace():
            right += 1


def _moved_number(literal, suffix, up):
    if re.fullmatch(r"\d+", literal):
        value = int(literal)
        value = value + 1 if up or value == 0 else value - 1
        return str(value) + suffix
    value = float(literal)
    value = value + 1 if up or value == 0 else value - 1
    moved = repr(value)
    return moved + suffix


def _declared_types(function_code):
    """{name: type} of the parameters and locals declared in a function, read off its text: a type
    word (qualified, with template arguments, const, * and & dropped but for *) before the name."""
    types = {}
    declaration = re.compile(
        r"(?:^|[(,;{]|\s)(?:const\s+|constexpr\s+|static\s+)*((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*(?:<[^;(){}]*?>)?)"
        r"\s*(?:const\s*)?([*&]*)\s*(?:const\s+)?([A-Za-z_]\w*)\s*(?=[=;,)\[{]|$)", re.M)
    for found in declaration.finditer(function_code):
        type_name, stars, name = found.group(1), found.group(2).replace("&", ""), found.group(3)
        if type_name in ("return", "else", "case", "goto", "auto", "delete", "new", "throw", "using", "typename",
                         "co_return", "operator") or name in types:
            continue
        types[name] = type_name + stars
    return types


def _argument_swaps(masked_line):
    """(start, end, swapped text) of each pair of neighbouring arguments of the calls on one line."""
    for found in re.finditer(r"([A-Za-z_]\w*)\s*(?:<[^;()]*?>)?\s*\(", masked_line):
        if found.group(1) in NOT_CALLS:
            continue
        open_at = found.end() - 1
        depth, commas, close_at = 0, [], None
        for k in range(open_at, len(masked_line)):
            ch = masked_line[k]
            if ch in "([{":
                depth += 1
            elif ch in ")]}":
                depth -= 1
                if depth == 0:
                    close_at = k
                    break
            elif ch == "," and depth == 1:
                commas.append(k)
        if close_at is None or not commas:
            continue
        bounds = [open_at + 1] + [c + 1 for c in commas] + [close_at + 1]
        pieces = []
        for a, b in zip(bounds, bounds[1:]):
            piece = masked_line[a:b - 1]
            pieces.append((a + len(piece) - len(piece.lstrip()), a + len(piece.rstrip())))
        for (a1, b1), (a2, b2) in zip(pieces, pieces[1:]):
            yield a1, b1, a2, b2


def _same_kind(first, second, types):
    if first == second or not SIMPLE_ARGUMENT.match(first) or not SIMPLE_ARGUMENT.match(second):
        return False
    number = re.compile(r"^-?\d")
    if number.match(first) or number.match(second):
        return bool(number.match(first) and number.match(second)) and ("." in first) == ("." in second)
    last_first, last_second = re.split(r"\.|->", first)[-1], re.split(r"\.|->", second)[-1]
    if ("." in first or "->" in first) and last_first == last_second:
        return True
    return first in types and second in types and types[first] == types[second]


def line_mutants(path, line_number, raw_line, masked_line, function, function_code, rng):
    """Every mutant of one line inside a function's body."""
    out = []

    def add(start, end, replacement, kind):
        found = _in_context(raw_line, start, end, replacement, 0 if kind == "call deleted" else 1)
        if found and found[0].strip():
            out.append(Mutant(path, line_number, found[0].strip(), found[1].strip(), kind, function))

    for m in COMPARISON.finditer(masked_line):
        add(m.start(), m.end(), TURNED[m.group(1)], "comparison")
    for m in LOGICAL.finditer(masked_line):
        add(m.start(), m.end(), "||" if m.group(1) == "&&" else "&&", "logical")
    for m in NOT.finditer(masked_line):
        add(m.start(), m.end() + 1, raw_line[m.end():m.end() + 1], "negation dropped")
    for m in ARITHMETIC.finditer(masked_line):
        # A string joined to a literal has no minus.
        if masked_line[:m.start()].rstrip().endswith('"') or masked_line[m.end():].lstrip().startswith('"'):
            continue
        add(m.start(), m.end(), SWAPPED[m.group(1)], "arithmetic")
    for m in NUMBER.finditer(masked_line):
        add(m.start(), m.end(), _moved_number(m.group(1), m.group(2), rng.random() < 0.5), "constant")
    for m in RETURN_BOOL.finditer(masked_line):
        add(m.start(1), m.end(1), "false" if m.group(1) == "true" else "true", "returned bool")
    statement = masked_line.strip()
    call = CALL_STATEMENT.match(statement)
    if call and _balanced(statement) and statement.split("(")[0].split("::")[0].strip() not in NOT_CALLS \
            and not re.match(r"^(?:" + "|".join(NOT_CALLS) + r")\b", statement):
        start = masked_line.index(statement)
        add(start, start + len(statement), ";", "call deleted")
    types = None
    for a1, b1, a2, b2 in _argument_swaps(masked_line):
        first, second = masked_line[a1:b1], masked_line[a2:b2]
        if types is None:
            types = _declared_types(function_code)
        if _same_kind(first, second, types):
            add(a1, b2, raw_line[a2:b2] + raw_line[b1:a2] + raw_line[a1:b1], "arguments swapped")
    return out
