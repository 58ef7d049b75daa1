#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts one fault at a time into a scratch copy of the tree and runs the tests that can see it.

Two kinds of mutant run. The hand-written ones are listed in tools/mutation/lists/, one a
line, fields separated by tabs:

    file <TAB> text to replace <TAB> replacement <TAB> the fault it models
         [<TAB> equivalent: why] [<TAB> in: scope]

The text must stand exactly once in the file, or in its scope; \\n, \\t and \\\\ in the two
texts stand for a line break, a tab and a backslash. Blank lines and lines starting with #
are comments. Layout does not count: any run of whitespace in the text stands for any
other, whitespace may stand between two of its tokens where it has none (a wrap after a
bracket), and whitespace at either end only asks that the text begin or end there. So a
reformat or a re-wrap of the line needs no edit of the list. The replacement takes the
place of what differs; what the two texts share at either end keeps the file's layout.

A scope names a function (Reset, Game::Reset), or a class, struct, union, enum or
namespace: its definitions are found in the file (a function's by its parameters followed
by its body, past any qualifiers and a constructor's initialisers) and only their bodies
are searched. It tells apart a text that stands in two functions. A scope that no longer
stands is not applicable, as is a text that no longer stands in it.

The generated ones are made by operator over every source of src/core/, src/net/ and src/ui/
(mutant_operators.py beside this tool says how, and how they are named). The verdict on
each generated mutant that once survived is kept by its name in lists/generated.txt:

    name <TAB> the fault it models <TAB> killed by: the test written for it | equivalent: why
                                       | open: what is known (a survivor not yet dealt with)

A mutant runs against each test program that links (or runs) the code of its file, the
fastest first, until one fails. A mutant marked equivalent runs too: when a test kills it,
its tag is wrong. Each mutant is reported as killed (with the first test that failed, or a
hang), survived, equivalent, wrong tag, not applicable (its text, or its generated name,
no longer stands in the file), broken (a hand-written one that does not compile, or whose
text stands more than once in its scope) or stillborn (a generated one that does not
compile, which no test needs to see). The exit status is 1 when any mutant is survived, wrong tag, not
applicable or broken, 2 on a usage error or when the unmutated suite fails.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

import mutant_operators

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
LISTS = HERE / "lists"
GENERATED_OVER = ("src/core", "src/net", "src/ui")

# The test programs in the order a mutant meets them, cheapest build first, and what each
# starts or loads besides what it links: the ui tests run the game and its sound module,
# so those must be built for them. The command line's tests are a program that reads
# command lines and a script that ctest runs on the game itself; the AT-SPI and package tests need a display bus or a package build,
# too slow to run once a mutant.
PROGRAMS = {
    "core_tests": [],
    "command_line_tests": [],
    "net_tests": [],
    "ui_tests": ["dunivo", "dunivo-sound", "dunivo_sounds"],
    "command_line": ["dunivo"],
}
CTEST_SCRIPTS = {"command_line"}


# A mutant that makes a test allocate without end (a fill that never empties its stack)
# fails at this much memory instead of taking the machine's; the tests need well under 1 GiB.
MEMORY_LIMIT = 4 << 30


def limit_memory():
    resource.setrlimit(resource.RLIMIT_DATA, (MEMORY_LIMIT, MEMORY_LIMIT))


def usable_cores():
    """The cores this process may run on: fewer than the machine's under taskset or a CI quota."""
    return len(os.sched_getaffinity(0))


@dataclass
class Mutant:
    source: str  # list file and line, or the generated name, for the report
    path: str
    fault: str
    equivalent: str  # the reason, or empty
    before: str = ""  # a hand-written mutant's texts
    after: str = ""
    scope: str = ""  # the function or class a hand-written text lies in, when it names one
    generated: mutant_operators.Generated = None

    @property
    def key(self):
        what = self.generated.name if self.generated else f"{self.path}\0{self.before}\0{self.after}"
        return hashlib.sha1((what + (f"\0{self.scope}" if self.scope else "")).encode()).hexdigest()

    def apply(self, text):
        if self.generated:
            return self.generated.apply(text)
        return replace(text, locate(text, self.before, self.scope)[0], self.before, self.after)

    def standing(self, text):
        """Why a hand-written mutant cannot run on the file as it stands, as (status, detail),
        or None when its text stands exactly once."""
        found = locate(text, self.before, self.scope)
        where = f"in {self.scope}" if self.scope else "in the file"
        if found is None:
            return "not applicable", f"{self.scope} no longer stands in the file"
        if not found:
            return "not applicable", f"its text no longer stands {where}"
        if len(found) > 1:
            return "broken", f"its text stands {len(found)} times {where}"
        return None


# The tokens of a hand-written text: words, the operators a space cannot split, and any
# other character on its own.
TOKEN = re.compile(r"\w+|::|->|<<=|>>=|<=>|<=|>=|==|!=|&&|\|\||\+\+|--|[-+*/%&|^]=|<<|>>|\S")


def tokens(text):
    return list(TOKEN.finditer(text))


def pattern(before):
    """The text as a pattern that holds however the line is laid out: any whitespace stands
    for any whitespace, and whitespace may stand between two tokens where the text has none
    (a wrap after a bracket). Whitespace at either end only asks for whitespace there."""
    parts = tokens(before)
    regex = "(?<!\\S)" if before[:1].isspace() else ""
    for k, token in enumerate(parts):
        if k:
            between = before[parts[k - 1].end() : token.start()]
            regex += "\\s+" if between else "\\s*"
        regex += "(" + re.escape(token.group()) + ")"
    return re.compile(regex + ("(?!\\S)" if before[-1:].isspace() else ""))


# What may stand between a function's parameters and its body or its initialisers.
QUALIFIERS = re.compile(r"(?:\s+|const\b|noexcept\b|override\b|final\b|mutable\b|&&?|->\s*[\w:<>,*&\s]+?(?=\{))*")
INITIALISER = re.compile(r"[\s:,]*[\w:<>]+\s*([({])")


def scope_bodies(text, scope):
    """The spans of the bodies of every definition of the function, class, struct, union,
    enum or namespace named scope (Name or Class::Name), or [] when none stands."""
    masked = mutant_operators.mask(text)
    name = r"\s*::\s*".join(re.escape(part) for part in scope.split("::"))
    opened = [m.end() - 1 for m in re.finditer(r"\b(?:class|struct|union|enum(?:\s+class)?|namespace)\s+" + name
                                               + r"\b(?!\s*::)[^;{()]*\{", masked)]
    for m in re.finditer(r"(?<![\w.>~])" + name + r"\s*\(", masked):
        at = QUALIFIERS.match(masked, mutant_operators.matching_paren(masked, m.end() - 1) + 1).end()
        if masked.startswith(":", at) and not masked.startswith("::", at):
            # A constructor's initialisers, each a member and its value in brackets.
            while member := INITIALISER.match(masked, at):
                at = mutant_operators.matching_paren(masked, member.end(1) - 1) + 1
                if not re.compile(r"\s*,").match(masked, at):
                    at = QUALIFIERS.match(masked, at).end()
                    break
        if masked.startswith("{", at) and at > 0:
            opened.append(at)
    return [(at, mutant_operators.matching_paren(masked, at) + 1) for at in opened
            if mutant_operators.matching_paren(masked, at) > at]


def locate(text, before, scope=""):
    """Each place the hand-written text stands in the file (inside the scope's bodies, when it
    has one) as its match, and None when the scope itself no longer stands."""
    regions = scope_bodies(text, scope) if scope else [(0, len(text))]
    if not regions:
        return None
    found = {}
    compiled = pattern(before)
    for start, end in regions:
        for m in compiled.finditer(text, start, end):
            found[m.span()] = m
    return [found[span] for span in sorted(found)]


def replace(text, match, before, after):
    """The text with the match replaced by after. What the two texts share at either end,
    tokens and the whitespace between them alike, keeps the file's own layout."""
    old, new = tokens(before), tokens(after)

    def gap(parts, source, k):  # the whitespace before the k-th token
        return source[parts[k - 1].end() : parts[k].start()]

    def same(k, j, join):  # the k-th old and j-th new token, and what joins them to the shared part
        return old[k].group() == new[j].group() and (not join or gap(old, before, join[0]) == gap(new, after, join[1]))

    least = min(len(old), len(new))
    head = 0
    while head < least and same(head, head, head and (head, head)):
        head += 1
    tail = 0
    while tail < least - head and same(-1 - tail, -1 - tail, tail and (len(old) - tail, len(new) - tail)):
        tail += 1
    start = match.end(head) if head else match.start(1) if old else match.start()
    end = match.start(len(old) - tail + 1) if tail else match.end(len(old)) if old else match.end()
    new_start = new[head - 1].end() if head else new[0].start() if new else 0
    new_end = new[len(new) - tail].start() if tail else new[-1].end() if new else 0
    # Where both texts change tokens, the whitespace around them is the file's when the two
    # texts agree on it.
    if min(len(old), len(new)) - tail > head:
        if head and gap(old, before, head) == gap(new, after, head):
            start, new_start = match.start(head + 1), new[head].start()
        if tail and gap(old, before, len(old) - tail) == gap(new, after, len(new) - tail):
            end, new_end = match.end(len(old) - tail), new[len(new) - tail - 1].end()
    return text[:start] + after[new_start:new_end] + text[end:]


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(0)), text)


def read_lists(files):
    """The hand-written mutants, the verdicts on generated ones by name, and the errors."""
    mutants, verdicts, errors = [], {}, []
    for list_file in files:
        for number, line in enumerate(list_file.read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            where = f"{list_file.relative_to(ROOT)}:{number}"
            fields = line.split("\t")
            if len(fields) == 3:
                name, _, verdict = fields
                if not verdict.startswith(("killed by: ", "equivalent: ", "open: ")):
                    errors.append(f"{where}: a generated mutant's verdict is 'killed by:', 'equivalent:' or 'open:'")
                elif name in verdicts:
                    errors.append(f"{where}: {name} has a verdict already")
                else:
                    verdicts[name] = (where, verdict)
                continue
            options = {field.split(": ", 1)[0]: field.split(": ", 1)[-1] for field in fields[4:]}
            if len(fields) < 4 or len(options) != len(fields) - 4 or not set(options) <= {"equivalent", "in"}:
                errors.append(f"{where}: expected file, text, replacement, fault and an optional "
                              "'equivalent: why' and 'in: scope'")
                continue
            path, before, after, fault = fields[:4]
            if not (ROOT / path).is_file():
                errors.append(f"{where}: no file {path}")
                continue
            mutants.append(Mutant(where, path, fault, options.get("equivalent", ""), unescape(before), unescape(after),
                                  options.get("in", "")))
    return mutants, verdicts, errors


def tree_files():
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        cwd=ROOT, check=True, capture_output=True,
    ).stdout.split(b"\0")
    return [Path(os.fsdecode(name)) for name in listed if name and (ROOT / os.fsdecode(name)).is_file()]


def generated_mutants(verdicts, over):
    """Every generated mutant of the files and folders `over`, with the verdict its name has
    in the lists, and the verdicts whose names no longer stand (path, list line, name)."""
    sources = sorted(str(p) for p in tree_files() if p.suffix in (".cpp", ".h") and under(str(p), over))
    known = set()
    texts = {}
    for path in sources:
        texts[path] = (ROOT / path).read_text(encoding="utf-8")
        known |= mutant_operators.identifiers(texts[path])
    mutants, names = [], set()
    for path in sources:
        for generated in mutant_operators.generate(path, texts[path], known):
            names.add(generated.name)
            verdict = verdicts.get(generated.name, ("", ""))[1]
            equivalent = verdict[len("equivalent: ") :] if verdict.startswith("equivalent: ") else ""
            mutants.append(Mutant(generated.name, path, generated.fault, equivalent, generated=generated))
    stale = [(name.split(":")[0], where, name) for name, (where, _) in verdicts.items()
             if name not in names and under(name.split(":")[0], over)]
    return mutants, stale


def changed_files(since):
    """Files changed since a revision, or None when the revision is not there (a shallow clone)."""
    run = subprocess.run(["git", "diff", "--name-only", since], cwd=ROOT, capture_output=True, text=True)
    return set(run.stdout.split()) if run.returncode == 0 else None


def build_list(program):
    """The targets a test program needs built: itself, unless ctest runs it as a script, and
    what it runs."""
    return [t for t in (program, *PROGRAMS[program]) if t not in CTEST_SCRIPTS]


def under(path, places):
    return any(path == p or path.startswith(p.rstrip("/") + "/") for p in places)


class Worker:
    """One scratch copy of the tree with a build folder of its own."""

    def __init__(self, scratch, index):
        self.source = scratch / f"w{index}" / "src"
        self.build = scratch / f"w{index}" / "build"
        for name in tree_files():
            target = self.source / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / name, target)

    def configure(self):
        # cmake's file API then describes every target: its sources and what it links.
        query = self.build / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
        query.parent.mkdir(parents=True, exist_ok=True)
        query.touch()
        args = ["cmake", "-S", str(self.source), "-B", str(self.build), "-DCMAKE_BUILD_TYPE=Release"]
        if shutil.which("ccache"):
            args.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(args, check=True, capture_output=True)

    def targets(self):
        """Each target's name, its sources and the targets it depends on, from cmake's reply."""
        reply = self.build / ".cmake" / "api" / "v1" / "reply"
        index = json.loads(max(reply.glob("index-*.json")).read_text())
        model = index["reply"]["codemodel-v2"]["jsonFile"]
        configuration = json.loads((reply / model).read_text())["configurations"][0]
        targets = {}
        for entry in configuration["targets"]:
            target = json.loads((reply / entry["jsonFile"]).read_text())
            targets[target["id"]] = target
        return {
            t["name"]: ({s["path"] for s in t.get("sources", [])},
                        {targets[d["id"]]["name"] for d in t.get("dependencies", [])})
            for t in targets.values()
        }

    def build_targets(self, targets, jobs=1):
        return subprocess.run(
            ["cmake", "--build", str(self.build), "-j", str(jobs), "--target", *targets],
            capture_output=True, text=True, errors="replace",
        )

    def run_program(self, program, timeout):
        """Returns (passed, what failed)."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        if program in CTEST_SCRIPTS:
            command = ["ctest", "--test-dir", str(self.build), "-R", f"^{program}$", "--output-on-failure"]
        else:
            command = [str(self.build / "bin" / program), "--gtest_fail_fast", "--gtest_brief=1"]
        try:
            # A mutant may make a test print any bytes at all.
            run = subprocess.run(command, capture_output=True, text=True, errors="replace", env=env, timeout=timeout,
                                 cwd=self.build, preexec_fn=limit_memory)
        except subprocess.TimeoutExpired:
            return False, f"no end within {timeout:.0f} s"
        if run.returncode == 0:
            return True, ""
        failed = re.search(r"^\[  FAILED  \] ([^\s,]+)|^(FAIL: .*)", run.stdout, re.M)
        return False, (failed.group(1) or failed.group(2)) if failed else f"exit status {run.returncode}"

    def try_mutant(self, mutant, programs, timeouts):
        file = self.source / mutant.path
        original = file.read_text(encoding="utf-8")
        file.write_text(mutant.apply(original), encoding="utf-8")
        try:
            for program in programs:
                built = self.build_targets(build_list(program))
                if built.returncode != 0:
                    error = re.search(r"error: (.*)", built.stdout + built.stderr)
                    detail = "does not compile: " + (error.group(1) if error else "see the build")
                    return ("stillborn" if mutant.generated else "broken"), detail
                passed, what = self.run_program(program, timeouts[program])
                if not passed and mutant.equivalent and self.run_program(program, timeouts[program])[0]:
                    # A wrong tag must fail twice: the window's timing tests can fail once on a loaded machine.
                    return "equivalent", f"{mutant.equivalent}; {program} failed once ({what}), then passed"
                if not passed:
                    return ("wrong tag" if mutant.equivalent else "killed"), f"{program}: {what}"
            return ("equivalent", mutant.equivalent) if mutant.equivalent else ("survived", "")
        finally:
            file.write_text(original, encoding="utf-8")


class Routes:
    """Which test programs see a file: those that link, or run, a target built from it (or,
    for a header, from a source beside it), in the order of PROGRAMS."""

    def __init__(self, targets):
        self.targets = targets
        self.sees = {program: self.reach([program, *PROGRAMS[program]]) for program in PROGRAMS}

    def reach(self, names):
        seen, todo = set(), list(names)
        while todo:
            name = todo.pop()
            if name in seen or name not in self.targets:
                continue
            seen.add(name)
            todo.extend(self.targets[name][1])
        return seen

    def owners(self, path):
        owners = {name for name, (sources, _) in self.targets.items() if path in sources}
        folder = Path(path).parent
        while not owners and str(folder) not in (".", ""):
            owners = {name for name, (sources, _) in self.targets.items()
                      if any(Path(s).parent == folder for s in sources if s.endswith(".cpp"))}
            folder = folder.parent
        return owners

    def programs(self, path):
        owners = self.owners(path)
        return [p for p in PROGRAMS if self.sees[p] & owners]


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lists", nargs="*", type=Path,
                        help="lists to read (default: every list under tools/mutation/lists)")
    parser.add_argument("-j", "--jobs", type=int, default=usable_cores(), help="scratch copies run at once")
    kinds = parser.add_mutually_exclusive_group()
    kinds.add_argument("--hand-written", action="store_true", help="only the mutants of the lists")
    kinds.add_argument("--generated", action="store_true", help="only the generated mutants")
    parser.add_argument("--paths", nargs="+", metavar="PATH", help="only the mutants of these files and folders")
    parser.add_argument("--generated-over", nargs="+", metavar="PATH", default=list(GENERATED_OVER),
                        help="generate mutants over these files and folders only (default: src/core src/net src/ui)")
    parser.add_argument("--changed-since", metavar="REV",
                        help="only the mutants of files changed since REV (and the samples, if asked)")
    parser.add_argument("--sample", type=int, metavar="N", default=0,
                        help="with --changed-since: also every mutant whose key falls in a fixed 1-in-N sample")
    parser.add_argument("--generated-sample", type=int, metavar="N", default=0,
                        help="of the generated mutants, only a fixed 1-in-N sample, changed files included")
    parser.add_argument("--at-most", type=int, metavar="N",
                        help="of what the other options chose, at most N: a fixed part, the same for the same choice")
    parser.add_argument("--match", metavar="TEXT", help="only the mutants whose file, name or fault contains TEXT")
    parser.add_argument("--name", nargs="+", help="only the generated mutants of these names")
    parser.add_argument("--equivalent", action="store_true", help="only the mutants marked equivalent: checks the tags")
    parser.add_argument("--list", action="store_true", help="list the chosen mutants, run nothing")
    parser.add_argument("--timeout", type=float, default=0,
                        help="seconds a test program may run (default: ten times its unmutated run, and 10 s more)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    return parser.parse_args()


def select(args):
    """The mutants the options choose, and the stale verdicts among them (path, list line,
    name); None when a list has errors."""
    lists = [p.resolve() for p in args.lists] or sorted(LISTS.rglob("*.txt"))
    mutants, verdicts, errors = read_lists(lists)
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        return None
    stale = []
    if not args.hand_written:
        generated, stale = generated_mutants(verdicts, [str(Path(p)) for p in args.generated_over])
        mutants = generated if args.generated else mutants + generated

    if args.changed_since:
        changed = changed_files(args.changed_since)
        if changed is None:
            # A shallow clone: the sample still bounds the run, which must not grow to the whole list.
            print(f"{args.changed_since} is not in this clone: only the sample runs", file=sys.stderr)
            changed = set()
        # A mutant's own list changed counts as its file changed.
        listed_in = {name: where.split(":")[0] for name, (where, _) in verdicts.items()}
        mutants = [m for m in mutants if m.path in changed or m.source.split(":")[0] in changed
                   or listed_in.get(m.source) in changed or (args.sample and int(m.key, 16) % args.sample == 0)]
        stale = [s for s in stale if s[0] in changed or s[1].split(":")[0] in changed]
    if args.generated_sample:
        mutants = [m for m in mutants if not m.generated or int(m.key, 16) % args.generated_sample == 0]
    if args.paths:
        places = [str(Path(p)) for p in args.paths]
        mutants = [m for m in mutants if under(m.path, places)]
        stale = [s for s in stale if under(s[0], places)]
    if args.match:
        mutants = [m for m in mutants if args.match in m.path or args.match in m.fault or args.match in m.source]
    if args.name:
        mutants = [m for m in mutants if m.source in args.name]
    if args.equivalent:
        mutants = [m for m in mutants if m.equivalent]
    if args.at_most is not None and len(mutants) > args.at_most:
        kept = {id(m) for m in sorted(mutants, key=lambda m: m.key)[: args.at_most]}
        print(f"{len(mutants)} mutants chosen: {args.at_most} of them run", file=sys.stderr)
        mutants = [m for m in mutants if id(m) in kept]
    if args.match or args.name:
        stale = []
    return mutants, stale


class Report:
    """What became of each mutant, printed as it is known, and the summary."""

    def __init__(self, mutants, stale):
        self.mutants = mutants
        self.stale = stale
        self.results = {}  # mutant index -> (status, detail)
        self.started = time.monotonic()
        self.lock = threading.Lock()

    def list(self):
        for mutant in self.mutants:
            print(f"{mutant.source}\t{mutant.path}: {mutant.fault}" + (f"\t(equivalent: {mutant.equivalent})"
                                                                          if mutant.equivalent else ""))
        print(f"{len(self.mutants)} mutants")

    def judge(self, index, status, detail=""):
        self.results[index] = (status, detail)

    def show(self, index):
        status, detail = self.results[index]
        mutant = self.mutants[index]
        with self.lock:
            print(f"{status:15} {mutant.source:32} {mutant.path}: {mutant.fault}" + (f" ({detail})" if detail else ""),
                  flush=True)

    def finish(self, jobs):
        """Prints the stale verdicts and the summary; the exit status."""
        for _, where, name in self.stale:
            print(f"{'not applicable':15} {where:32} {name}: no generated mutant has this name now")
        counts = {"not applicable": len(self.stale)} if self.stale else {}
        for status, _ in self.results.values():
            counts[status] = counts.get(status, 0) + 1
        summary = ", ".join(f"{n} {s}" for s, n in sorted(counts.items()))
        took = time.monotonic() - self.started
        print(f"{len(self.mutants)} mutants: {summary or 'none'}; {took:.0f} s with {jobs} jobs")
        return 0 if all(s in ("killed", "equivalent", "stillborn") for s in counts) else 1


def runnable(report):
    """The indexes of the mutants that can run: a hand-written one whose text does not
    stand exactly once is judged here."""
    to_run = []
    for index, mutant in enumerate(report.mutants):
        why_not = None if mutant.generated else mutant.standing((ROOT / mutant.path).read_text(encoding="utf-8"))
        if why_not:
            report.judge(index, *why_not)
        else:
            to_run.append(index)
    return to_run


def prepare(scratch, count, args):
    """Scratch copies built and checked unmutated: the workers and each program's timeout,
    or None when the unmutated tree does not build or its tests fail."""
    jobs = max(1, min(args.jobs, count))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        workers = list(pool.map(lambda i: Worker(scratch, i), range(jobs)))
        list(pool.map(Worker.configure, workers))
    everything = [t for p in PROGRAMS for t in build_list(p)]
    # The first copy builds with every core; the others then mostly hit the compiler cache.
    builds = [workers[0].build_targets(everything, jobs=args.jobs)]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        builds += pool.map(lambda w: w.build_targets(everything), workers[1:])
    for built in builds:
        if built.returncode != 0:
            print(built.stdout[-4000:] + built.stderr[-4000:], file=sys.stderr)
            print("the unmutated tree does not build", file=sys.stderr)
            return None
    timeouts = {}
    for program in PROGRAMS:
        began = time.monotonic()
        passed, what = workers[0].run_program(program, max(args.timeout, 600))
        if not passed:
            print(f"the unmutated {program} fails ({what}): fix it first", file=sys.stderr)
            return None
        timeouts[program] = args.timeout or 10 * (time.monotonic() - began) + 10
    return workers, timeouts


def run(report, to_run, args):
    """Runs the mutants in scratch copies, as many at once as there are workers, and shows
    each as it ends, then those judged without a run. False when the unmutated tree fails."""
    mutants = report.mutants
    # A run stopped from outside still removes its scratch copies.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    scratch = Path(tempfile.mkdtemp(prefix="dunivo-mutants-"))
    # Paths relative to the scratch folder let every copy share the compiler cache.
    os.environ.setdefault("CCACHE_BASEDIR", str(scratch))
    os.environ.setdefault("CCACHE_NOHASHDIR", "1")
    try:
        if to_run:
            prepared = prepare(scratch, len(to_run), args)
            if prepared is None:
                return False
            workers, timeouts = prepared
            routes = Routes(workers[0].targets())
            for index in list(to_run):
                if not routes.programs(mutants[index].path):
                    report.judge(index, "broken", "no test program links or runs this file")
                    to_run.remove(index)

            free = list(workers)
            free_lock = threading.Lock()

            def try_one(index):
                with free_lock:
                    worker = free.pop()
                try:
                    mutant = mutants[index]
                    report.judge(index, *worker.try_mutant(mutant, routes.programs(mutant.path), timeouts))
                finally:
                    with free_lock:
                        free.append(worker)
                report.show(index)

            pool = concurrent.futures.ThreadPoolExecutor(len(workers))
            try:
                list(pool.map(try_one, to_run))
            finally:
                # Stopped early, the mutants not yet begun are dropped, not run on.
                pool.shutdown(cancel_futures=True)
        for index in sorted(set(report.results) - set(to_run)):
            report.show(index)
    finally:
        if args.keep:
            print(f"scratch copies kept in {scratch}", file=sys.stderr)
        else:
            shutil.rmtree(scratch, ignore_errors=True)
    return True


def main():
    args = options()
    chosen = select(args)
    if chosen is None:
        return 2
    report = Report(*chosen)
    if args.list:
        report.list()
        return 0
    if not run(report, runnable(report), args):
        return 2
    return report.finish(args.jobs)


if __name__ == "__main__":
    sys.exit(main())
