#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts one fault at a time into a scratch copy of the tree and runs the tests that can see it.

The mutants are listed in tests/mutants/*.txt, one a line, fields separated by tabs:

    file <TAB> text to replace <TAB> replacement <TAB> the fault it models [<TAB> equivalent: why]

The text must stand exactly once in the file; \\n, \\t and \\\\ in the two texts stand for a
line break, a tab and a backslash. Blank lines and lines starting with # are comments. A
mutant marked equivalent is only checked to apply: it cannot change what the game does.

Each mutant is reported as killed (with the first test that failed, or a hang), survived,
not applicable (its text no longer stands in the file), or broken (it does not compile, or
its text stands more than once). The exit status is 1 when any mutant is not killed, 2 on
a usage error or when the unmutated suite fails.
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LISTS = ROOT / "tests" / "mutants"

# Which test program sees which part of the tree, and what it needs built to run.
SUITES = {
    "core": {"targets": ["core_tests"], "program": "core_tests"},
    "ui": {"targets": ["ui_tests", "dunivo", "dunivo-sound", "dunivo_sounds"], "program": "ui_tests"},
}


def usable_cores():
    """The cores this process may run on: fewer than the machine's under taskset or a CI quota."""
    return len(os.sched_getaffinity(0))


def suite_for(path):
    if path.startswith("src/core/"):
        return "core"
    if path.startswith("src/ui/") or path == "src/main.cpp":
        return "ui"
    return None


@dataclass
class Mutant:
    source: str  # list file and line, for the report
    path: str
    before: str
    after: str
    fault: str
    equivalent: str  # the reason, or empty

    @property
    def key(self):
        return hashlib.sha1(f"{self.path}\0{self.before}\0{self.after}".encode()).hexdigest()


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(0)), text)


def read_lists(files):
    mutants, errors = [], []
    for list_file in files:
        for number, line in enumerate(list_file.read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            where = f"{list_file.relative_to(ROOT)}:{number}"
            fields = line.split("\t")
            if len(fields) not in (4, 5) or (len(fields) == 5 and not fields[4].startswith("equivalent: ")):
                errors.append(f"{where}: expected file, text, replacement, fault and an optional 'equivalent: why'")
                continue
            path, before, after, fault = fields[:4]
            if suite_for(path) is None:
                errors.append(f"{where}: no test suite sees {path}")
                continue
            equivalent = fields[4][len("equivalent: ") :] if len(fields) == 5 else ""
            mutants.append(Mutant(where, path, unescape(before), unescape(after), fault, equivalent))
    return mutants, errors


def tree_files():
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        cwd=ROOT, check=True, capture_output=True,
    ).stdout.split(b"\0")
    return [Path(os.fsdecode(name)) for name in listed if name and (ROOT / os.fsdecode(name)).is_file()]


def changed_files(since):
    """Files changed since a revision, or None when the revision is not there (a shallow clone)."""
    run = subprocess.run(["git", "diff", "--name-only", since], cwd=ROOT, capture_output=True, text=True)
    return set(run.stdout.split()) if run.returncode == 0 else None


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
        args = ["cmake", "-S", str(self.source), "-B", str(self.build), "-DCMAKE_BUILD_TYPE=Release"]
        if shutil.which("ccache"):
            args.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(args, check=True, capture_output=True)

    def build_targets(self, suites, jobs=1):
        targets = [t for s in suites for t in SUITES[s]["targets"]]
        return subprocess.run(
            ["cmake", "--build", str(self.build), "-j", str(jobs), "--target", *targets],
            capture_output=True, text=True,
        )

    def run_suite(self, suite, timeout):
        """Returns (passed, what failed)."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        program = self.build / "bin" / SUITES[suite]["program"]
        try:
            run = subprocess.run(
                [str(program), "--gtest_fail_fast", "--gtest_brief=1"],
                capture_output=True, text=True, env=env, timeout=timeout, cwd=self.build,
            )
        except subprocess.TimeoutExpired:
            return False, f"no end within {timeout} s"
        if run.returncode == 0:
            return True, ""
        failed = re.search(r"^\[  FAILED  \] ([^\s,]+)", run.stdout, re.M)
        return False, failed.group(1) if failed else f"exit status {run.returncode}"

    def try_mutant(self, mutant, timeout):
        file = self.source / mutant.path
        original = file.read_text(encoding="utf-8")
        file.write_text(original.replace(mutant.before, mutant.after, 1), encoding="utf-8")
        try:
            suite = suite_for(mutant.path)
            built = self.build_targets([suite])
            if built.returncode != 0:
                error = re.search(r"error: (.*)", built.stdout + built.stderr)
                return "broken", "does not compile: " + (error.group(1) if error else "see the build")
            passed, what = self.run_suite(suite, timeout)
            return ("survived", "") if passed else ("killed", what)
        finally:
            file.write_text(original, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lists", nargs="*", type=Path, help="lists to read (default: tests/mutants/*.txt)")
    parser.add_argument("-j", "--jobs", type=int, default=usable_cores(), help="scratch copies run at once")
    parser.add_argument("--changed-since", metavar="REV",
                        help="only the mutants of files changed since REV (and the sample, if asked)")
    parser.add_argument("--sample", type=int, metavar="N", default=0,
                        help="with --changed-since: also every mutant whose key falls in a fixed 1-in-N sample")
    parser.add_argument("--match", metavar="TEXT", help="only the mutants whose file or fault contains TEXT")
    parser.add_argument("--timeout", type=int, default=120, help="seconds a test program may run (default 120)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()

    lists = [p.resolve() for p in args.lists] or sorted(LISTS.glob("*.txt"))
    mutants, errors = read_lists(lists)
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        return 2

    if args.changed_since:
        changed = changed_files(args.changed_since)
        if changed is None:
            # A shallow clone: the sample still bounds the run, which must not grow to the whole list.
            print(f"{args.changed_since} is not in this clone: only the sample runs", file=sys.stderr)
            changed = set()
        mutants = [m for m in mutants if m.path in changed or m.source.split(":")[0] in changed
                   or (args.sample and int(m.key, 16) % args.sample == 0)]
    if args.match:
        mutants = [m for m in mutants if args.match in m.path or args.match in m.fault]

    results = {}  # mutant index -> (status, detail)
    to_run = []
    for index, mutant in enumerate(mutants):
        text = (ROOT / mutant.path).read_text(encoding="utf-8") if (ROOT / mutant.path).is_file() else ""
        count = text.count(mutant.before)
        if count == 0:
            results[index] = ("not applicable", "its text no longer stands in the file")
        elif count > 1:
            results[index] = ("broken", f"its text stands {count} times in the file")
        elif mutant.equivalent:
            results[index] = ("equivalent", mutant.equivalent)
        else:
            to_run.append(index)

    started = time.monotonic()
    suites = sorted({suite_for(mutants[i].path) for i in to_run})
    scratch = Path(tempfile.mkdtemp(prefix="dunivo-mutants-"))
    # Paths relative to the scratch folder let every copy share the compiler cache.
    os.environ.setdefault("CCACHE_BASEDIR", str(scratch))
    os.environ.setdefault("CCACHE_NOHASHDIR", "1")
    print_lock = threading.Lock()

    def report(index):
        status, detail = results[index]
        mutant = mutants[index]
        with print_lock:
            print(f"{status:15} {mutant.source:32} {mutant.path}: {mutant.fault}" + (f" ({detail})" if detail else ""),
                  flush=True)

    try:
        if to_run:
            jobs = max(1, min(args.jobs, len(to_run)))
            with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
                workers = list(pool.map(lambda i: Worker(scratch, i), range(jobs)))
                list(pool.map(Worker.configure, workers))
                # The first copy builds with every core; the others then mostly hit the compiler cache.
                builds = [workers[0].build_targets(suites, jobs=usable_cores())]
                builds += pool.map(lambda w: w.build_targets(suites), workers[1:])
            for built in builds:
                if built.returncode != 0:
                    print(built.stdout[-4000:] + built.stderr[-4000:], file=sys.stderr)
                    print("the unmutated tree does not build", file=sys.stderr)
                    return 2
            for suite in suites:
                passed, what = workers[0].run_suite(suite, args.timeout)
                if not passed:
                    print(f"the unmutated {suite} tests fail ({what}): fix them first", file=sys.stderr)
                    return 2

            free = list(workers)
            free_lock = threading.Lock()

            def run(index):
                with free_lock:
                    worker = free.pop()
                try:
                    results[index] = worker.try_mutant(mutants[index], args.timeout)
                finally:
                    with free_lock:
                        free.append(worker)
                report(index)

            with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
                list(pool.map(run, to_run))
        for index in sorted(set(results) - set(to_run)):
            report(index)
    finally:
        if args.keep:
            print(f"scratch copies kept in {scratch}", file=sys.stderr)
        else:
            shutil.rmtree(scratch, ignore_errors=True)

    counts = {}
    for status, _ in results.values():
        counts[status] = counts.get(status, 0) + 1
    summary = ", ".join(f"{n} {s}" for s, n in sorted(counts.items()))
    print(f"{len(mutants)} mutants: {summary or 'none'}; {time.monotonic() - started:.0f} s with {args.jobs} jobs")
    return 0 if all(status in ("killed", "equivalent") for status, _ in results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
