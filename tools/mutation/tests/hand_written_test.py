#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a hand-written mutant's text stands: found again after a reformat, told apart by
its scope when it stands twice, not applicable when gone, and replaced in the file's layout."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import mutants  # noqa: E402

SOURCE = """\
struct Tank {
    int x = 0;
};

Game::Game(Services& svc) : svc_(svc), field_{640, 480} {
    Reset();
}

void Game::Reset() {
    if (Flying != kFalse) return;
    score = 0;
}

void Game::Fire() const {
    if (Flying != kFalse) return;
    score = 0;
}
"""


def mutant(before, after="", scope=""):
    return mutants.Mutant("list:1", "f.cpp", "a fault", "", before, after, scope)


class HandWritten(unittest.TestCase):
    def test_a_reformatted_text_still_stands_and_is_replaced_in_the_files_layout(self):
        reformatted = "void F() {\n        if (a &&\n            b) {\n      Draw(x,\n           y);\n    }\n}\n"
        for before, after, expected in [
            # Re-indented and re-wrapped: only what the mutant changes takes its layout.
            ("    if (a && b) {", "    if (a || b) {", "if (a ||\n            b) {"),
            ("Draw(x, y);", "Draw(y, y);", "Draw(y,\n           y);"),
            # Wrapped where the listed text has no space, after a bracket.
            ("Draw(x,y);", "Draw(x,x);", "Draw(x,\n           x);"),
            # A deleted line leaves the lines around it as they were.
            ("      Draw(x, y);\n", "", "b) {\n      \n    }"),
        ]:
            with self.subTest(before=before):
                self.assertIsNone(mutant(before, after).standing(reformatted))
                self.assertIn(expected, mutant(before, after).apply(reformatted))

    def test_whitespace_that_is_the_change_is_kept(self):
        text = 'const char* k = "Space    \\tfire";\n'
        self.assertEqual(mutant('"Space    \\tfire"', '"Space\\tfire"').apply(text), 'const char* k = "Space\\tfire";\n')
        self.assertEqual(mutant('"fire"', '"fire "').apply('k = "fire";'), 'k = "fire ";')

    def test_a_text_standing_twice_is_told_apart_by_its_scope(self):
        text = "    if (Flying != kFalse) return;"
        self.assertEqual(mutant(text).standing(SOURCE), ("broken", "its text stands 2 times in the file"))
        for scope, line in [("Reset", 9), ("Game::Fire", 14)]:
            with self.subTest(scope=scope):
                found = mutants.locate(SOURCE, text, scope)
                self.assertEqual(len(found), 1)
                self.assertEqual(SOURCE.count("\n", 0, found[0].start()), line)
                mutated = mutant(text, "", scope).apply(SOURCE).splitlines()
                self.assertEqual(sum("if (Flying" in line for line in mutated), 1)
                self.assertNotIn("if (Flying", mutated[line])

    def test_scopes_are_function_and_class_bodies_not_their_calls_or_declarations(self):
        self.assertEqual(len(mutants.locate(SOURCE, "Reset();", "Game::Game")), 1)
        self.assertEqual(mutants.locate(SOURCE, "Reset();", "Reset"), [], "the call is not in Reset's body")
        self.assertEqual(len(mutants.locate(SOURCE, "int x = 0;", "Tank")), 1)
        self.assertEqual(mutants.locate(SOURCE, "int x = 0;", "Fire"), [])

    def test_a_text_or_scope_no_longer_standing_is_not_applicable(self):
        self.assertEqual(mutant("score = 1;").standing(SOURCE),
                         ("not applicable", "its text no longer stands in the file"))
        self.assertEqual(mutant("score = 1;", scope="Reset").standing(SOURCE),
                         ("not applicable", "its text no longer stands in Reset"))
        self.assertEqual(mutant("score = 0;", scope="Land").standing(SOURCE),
                         ("not applicable", "Land no longer stands in the file"))


if __name__ == "__main__":
    unittest.main()
