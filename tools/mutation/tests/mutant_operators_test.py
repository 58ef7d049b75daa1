#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The mutant generator on small sources: what each operator makes, what it leaves alone,
and names that survive edits elsewhere in the file."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import mutant_operators  # noqa: E402

SOURCE = """\
// if (a < b) in a comment
#include <vector>
namespace n {
struct S {
    void Set(int v);
};
void F(std::vector<int>& v, int x, int y) {
    assert(x < y);
    if (x < 3 && y >= x) Draw(x + 1, y);
    const char* text = "a < b";
    TankRed.Move(x, y);
}
}  // namespace n
"""
KNOWN = {"TankRed", "TankBlue", "x", "y", "Draw"}


def made(text=SOURCE):
    return [(m.name.split(":")[1], m.apply(text).splitlines()) for m in mutant_operators.generate("f.cpp", text, KNOWN)]


class Operators(unittest.TestCase):
    def test_each_operator_changes_its_own_text_on_code_lines_only(self):
        line = {op: [lines[8] if len(lines) > 8 else "" for o, lines in made() if o == op] for op in
                mutant_operators.OPERATORS}
        self.assertEqual(line["relational"], ["    if (x <= 3 && y >= x) Draw(x + 1, y);",
                                              "    if (x < 3 && y > x) Draw(x + 1, y);"])
        self.assertEqual(line["logical"], ["    if (x < 3 || y >= x) Draw(x + 1, y);"])
        self.assertEqual(line["negation"], ["    if (!(x < 3 && y >= x)) Draw(x + 1, y);"])
        self.assertEqual(line["arithmetic"], ["    if (x < 3 && y >= x) Draw(x - 1, y);"])
        self.assertEqual(sorted(line["constant"]), ["    if (x < 3 && y >= x) Draw(x + 2, y);",
                                                    "    if (x < 4 && y >= x) Draw(x + 1, y);"])
        calls = [lines for op, lines in made() if op == "call"]
        self.assertEqual([lines[10] for lines in calls], ["    {}"], "only the statement that is a call")
        pairs = [lines for op, lines in made() if op == "pair"]
        self.assertIn("    TankBlue.Move(x, y);", [lines[10] for lines in pairs])
        self.assertIn("    TankRed.Move(y, y);", [lines[10] for lines in pairs])
        # The comment, the directive, the declaration, the assert and the string are never
        # touched, nor the template's brackets.
        untouched = [0, 1, 3, 4, 7, 9]
        for _, lines in made():
            self.assertEqual([lines[i] for i in untouched], [SOURCE.splitlines()[i] for i in untouched])
            self.assertIn("std::vector<int>&", lines[6])

    def test_names_are_unique_and_survive_edits_elsewhere(self):
        before = {m.name: m.fault for m in mutant_operators.generate("f.cpp", SOURCE, KNOWN)}
        self.assertEqual(len(before), len(made()))
        edited = SOURCE.replace("namespace n {\n", "namespace n {\nint Unrelated() { return 0; }\n")
        after = {m.name: m.fault for m in mutant_operators.generate("f.cpp", edited, KNOWN)}
        self.assertLessEqual(before.items(), after.items())

    def test_equal_lines_get_names_of_their_own(self):
        text = "void F(int x) {\n    x = x + 1;\n    x = x + 1;\n}\n"
        names = [m.name for m in mutant_operators.generate("f.cpp", text, {"x"}) if ":arithmetic:" in m.name]
        self.assertEqual(len(names), 2)
        self.assertNotEqual(names[0], names[1])


if __name__ == "__main__":
    unittest.main()
