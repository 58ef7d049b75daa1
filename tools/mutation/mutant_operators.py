# SPDX-License-Identifier: GPL-3.0-or-later
"""Mutants made by operator over C++ sources: the faults a hand-written list forgets.

Seven operators, each named as it stands in a mutant's name:

    relational  < <= > >= == != moved to the neighbouring relation (< and <=, > and >=, == and !=)
    logical     && and || swapped
    negation    the condition of an if or a while negated
    constant    an integer literal moved up by one
    arithmetic  + and - (and += and -=) swapped
    call        a statement that only calls a procedure deleted
    pair        an identifier of a pair swapped: red and blue, x and y, left and top,
                width and height, a colour and its partner

Comments, string and character literals, preprocessor lines, asserts and log output are
never mutated. The tree is clang-formatted, so binary operators stand between spaces and
template brackets never do; that is how a comparison is told from a template argument.

A mutant's name is `file:operator:digest:index`: the digest is taken from the text of its
line (and which of the file's equal lines it is), the index counts the operator's mutants
on that line, so the name survives edits elsewhere in the file and finds the same fault.
"""

import hashlib
import re
from dataclasses import dataclass

OPERATORS = ("relational", "logical", "negation", "constant", "arithmetic", "call", "pair")

RELATIONAL = {"<": ["<="], "<=": ["<"], ">": [">="], ">=": [">"], "==": ["!="], "!=": ["=="]}
ARITHMETIC = {"+": "-", "-": "+", "+=": "-=", "-=": "+="}
LOGICAL = {"&&": "||", "||": "&&"}

# Parts of an identifier that come in pairs, swapped wherever they stand as a whole word of
# the identifier (TankRed, LastShotX, lblBlueScore, dx), and whole colours with a partner.
WORD_PAIRS = [("Red", "Blue"), ("red", "blue"), ("X", "Y"), ("x", "y"), ("Left", "Top"), ("left", "top"),
              ("Width", "Height"), ("width", "height")]
COLOUR_PARTNERS = [("kSkyCyan", "kNearCyan"), ("kSkyCyan", "kGroundGreen"), ("kPureRed", "kShellRed")]

# Statements that only log or check: mutating them cannot change what the game does.
SKIPPED_STATEMENTS = re.compile(r"\b(?:static_assert|assert|Q_ASSERT|qDebug|qInfo|qWarning|qCritical|"
                                r"fprintf\s*\(\s*stderr|std::cerr|std::clog)\b")
NOT_CALLS = {"if", "while", "for", "switch", "return", "sizeof", "delete", "new", "throw", "case", "using",
             "typedef", "static_assert", "assert", "catch", "decltype", "alignof", "Q_OBJECT"}


@dataclass(frozen=True)
class Generated:
    name: str
    path: str
    start: int  # offsets into the file's text
    end: int
    replacement: str
    fault: str

    def apply(self, text):
        return text[: self.start] + self.replacement + text[self.end :]


def mask(text):
    """The text with comments, literals' contents, preprocessor lines and skipped statements
    turned to spaces, offsets and line breaks kept."""
    out = list(text)
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if at_line_start and c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and not (text[i] == "\n" and text[i - 1] != "\\"):
                out[i] = " "
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if out[k] != "\n":
                    out[k] = " "
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = ")" + text[i + 2 : open_paren] + '"'
            end = text.find(delimiter, open_paren)
            end = n if end < 0 else end + len(delimiter)
            for k in range(i + 1, end):
                if out[k] != "\n":
                    out[k] = " "
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):  # 1'000 is a number
            k = i + 1
            while k < n and text[k] != c:
                if text[k] == "\\":
                    out[k] = " "
                    k += 1
                out[k] = " "
                k += 1
            i = k + 1
        else:
            i += 1
    masked = "".join(out)
    for match in SKIPPED_STATEMENTS.finditer(masked):
        start = masked.rfind("\n", 0, match.start()) + 1
        end = statement_end(masked, match.start())
        masked = masked[:start] + re.sub(r"[^\n]", " ", masked[start:end]) + masked[end:]
    return masked


def statement_end(masked, start):
    """The offset just past the ; that ends the statement at start (parentheses balanced)."""
    depth = 0
    for k in range(start, len(masked)):
        c = masked[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return k
        elif c == ";" and depth == 0:
            return k + 1
    return len(masked)


def matching_paren(masked, open_at):
    """The offset of the bracket that closes the (, [ or { at open_at, or -1."""
    opening = masked[open_at]
    closing = {"(": ")", "[": "]", "{": "}"}[opening]
    depth = 0
    for k in range(open_at, len(masked)):
        if masked[k] == opening:
            depth += 1
        elif masked[k] == closing:
            depth -= 1
            if depth == 0:
                return k
    return -1


def code_blocks(masked):
    """For every offset, whether it lies in a function body (not a class, namespace, enum or
    initialiser list): only there is a statement a statement."""
    inside = bytearray(len(masked))
    stack = []
    last_break = 0
    for k, c in enumerate(masked):
        if c == "{":
            head = masked[last_break:k]
            data = re.search(r"\b(class|struct|union|namespace|enum)\b", head) or re.search(r"[=,(\[{]\s*$", head)
            outer = stack[-1] if stack else False
            stack.append(not data and (outer or bool(re.search(r"\)[\w\s&:<>,]*$|\b(else|do|try)\s*$|\]\s*$|"
                                                              r"\)\s*(const|override|noexcept|mutable)?\s*(->\s*[\w:<>]+)?\s*$",
                                                              head))))
            last_break = k + 1
        elif c == "}":
            if stack:
                stack.pop()
            last_break = k + 1
        elif c == ";":
            last_break = k + 1
        if stack and stack[-1]:
            inside[k] = 1
    return inside


def identifiers(text):
    return set(re.findall(r"\b[A-Za-z_]\w*\b", text))


def pair_swaps(token, known):
    """The identifiers a pair swap makes of token, each as (new token, what changed)."""
    swaps = []
    for a, b in COLOUR_PARTNERS:
        for one, other in ((a, b), (b, a)):
            if token == one:
                swaps.append((other, f"{one} for {other}"))
    words = list(re.finditer(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+", token))
    for word in words:
        w = word.group(0)
        candidates = []
        for a, b in WORD_PAIRS:
            if w == a:
                candidates.append(b)
            elif w == b:
                candidates.append(a)
        # Short coordinate names: x, y, dx, ay.
        if not candidates and re.fullmatch(r"[a-z]?[xy]", w) and len(words) <= 2:
            candidates.append(w[:-1] + ("y" if w[-1] == "x" else "x"))
        for other in candidates:
            new = token[: word.start()] + other + token[word.end() :]
            if new in known and new != token:
                swaps.append((new, f"{token} for {new}"))
    return swaps


def line_names(text):
    """For each line, the stem of its mutants' names."""
    seen = {}
    stems = []
    for line in text.split("\n"):
        key = line.strip()
        ordinal = seen.get(key, 0)
        seen[key] = ordinal + 1
        digest = hashlib.sha1(f"{key}\0{ordinal}".encode()).hexdigest()[:8]
        stems.append(digest)
    return stems


def generate(path, text, known_identifiers):
    """Every generated mutant of one file, in the order of the file."""
    masked = mask(text)
    in_code = code_blocks(masked)
    stems = line_names(text)
    line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
    found = []  # (line, operator, start, end, replacement, fault)

    def line_of(offset):
        lo, hi = 0, len(line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo

    def add(operator, start, end, replacement, fault):
        found.append((line_of(start), OPERATORS.index(operator), start, operator, end, replacement, fault))

    for m in re.finditer(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)", masked):
        for other in RELATIONAL[m.group(1)]:
            add("relational", m.start(), m.end(), other, f"{m.group(1)} for {other}")
    for m in re.finditer(r"(?<=\s)(&&|\|\|)(?=\s)", masked):
        add("logical", m.start(), m.end(), LOGICAL[m.group(1)], f"{m.group(1)} for {LOGICAL[m.group(1)]}")
    for m in re.finditer(r"\b(if|while)\s*(?:constexpr\s*)?\(", masked):
        if "constexpr" in m.group(0):
            continue
        close = matching_paren(masked, m.end() - 1)
        if close > 0:
            add("negation", m.end(), close, "!(" + text[m.end() : close] + ")", f"the condition of an {m.group(1)} negated")
    for m in re.finditer(r"(?<![\w.'])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.'])", masked):
        if re.search(r"\d[eE][+-]$", masked[max(0, m.start() - 3) : m.start()]):
            continue  # the exponent of a floating literal
        if re.search(r"\)\s*(const\s*)?=\s*$", masked[max(0, m.start() - 20) : m.start()]) and m.group(1) == "0":
            continue  # a pure virtual function
        digits, suffix = m.group(1), m.group(2)
        value = int(digits, 16) if digits[:2] in ("0x", "0X") else int(digits)
        shown = (f"0x{value + 1:x}" if digits[:2] in ("0x", "0X") else str(value + 1)) + suffix
        add("constant", m.start(), m.end(), shown, f"{digits}{suffix} for {shown}")
    for m in re.finditer(r"(?<=\s)(\+=|-=|\+|-)(?=\s)", masked):
        add("arithmetic", m.start(), m.end(), ARITHMETIC[m.group(1)], f"{m.group(1)} for {ARITHMETIC[m.group(1)]}")
    for m in re.finditer(r"(?m)^[ \t]*(([A-Za-z_][\w:]*(?:(?:\.|->)[A-Za-z_]\w*)*)\s*\()", masked):
        callee = m.group(2)
        if callee.split("::")[-1] in NOT_CALLS or callee in NOT_CALLS or not in_code[m.start(1)]:
            continue
        before = masked[: m.start(1)].rstrip()
        if not (before.endswith((";", "{", "}", ")", ":")) or re.search(r"\b(else|do)$", before)):
            continue  # the rest of an expression begun on the line above
        close = matching_paren(masked, m.end() - 1)
        after = re.match(r"\s*;", masked[close + 1 :]) if close > 0 else None
        if after:
            add("call", m.start(1), close + 1 + after.end(), "{}", f"the call of {callee} deleted")
    known = known_identifiers
    for m in re.finditer(r"\b[A-Za-z_]\w*\b", masked):
        # A member after . or -> may be a pair too (tank.Left for tank.Top); a name after #
        # never stands here, the directives being masked.
        for new, what in pair_swaps(m.group(0), known):
            add("pair", m.start(), m.end(), new, what)

    found.sort()
    counted = {}
    mutants = []
    for line, _, start, operator, end, replacement, fault in found:
        index = counted.get((line, operator), 0)
        counted[(line, operator)] = index + 1
        name = f"{path}:{operator}:{stems[line]}:{index}"
        excerpt = text[line_starts[line] : text.find("\n", line_starts[line])].strip()
        mutants.append(Generated(name, path, start, end, replacement, f"{operator}: {fault} in `{excerpt}`"))
    return mutants
