# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the game's strip from outside, through AT-SPI, as a screen reader does.

Checks that every label of the strip gives its text with what it means, then presses
F3 and Space in the game's window (with xdotool) and checks that the status label's change
and the announcements arrive as events: the new game with where the other tank is, the
shot, and where the shell fell. Prints what it read; exits non-zero on a fault.
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW = sys.argv[1]  # the X window id of the game's main window


def find(node, role):
    if node.getRole() == role:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role)
        if found is not None:
            return found
    return None


def reading(label):
    """The captions that label it, then its name, as a reader says a label."""
    captions = []
    for relation in label.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            captions += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return " ".join(captions + [label.name])


def game():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "dunivo":
            return app
    return None


def strip_of_game():
    app = game()
    return find(app, pyatspi.ROLE_STATUS_BAR) if app is not None else None


# The application registers with the bus a moment after its window appears.
strip = strip_of_game()
for _ in range(100):
    if strip is not None:
        break
    time.sleep(0.1)
    strip = strip_of_game()
if strip is None:
    sys.exit("no status bar in the game's tree")
faults = []
labels = [strip.getChildAtIndex(i) for i in range(strip.childCount)
          if strip.getChildAtIndex(i).getRole() == pyatspi.ROLE_LABEL]
readings = [reading(label) for label in labels]
print("strip:", " | ".join(readings))
for expected in ["Úhel: 60", "Síla: 400", "Skóre červeného 0", "Skóre modrého 0", "Stav Hraje červený tank"]:
    if expected not in readings:
        faults.append(f"no label reads {expected!r}")

names, notifications = [], []
NEW_GAME = re.compile(r"^Nová hra, Dva hráči, Hraje červený tank, Modrý tank je \d+ bod(|y|ů) vpravo "
                      r"(a \d+ bod(|y|ů) (níž|výš)|ve stejné výšce), ")
RESULT = re.compile(r"^(Přes okraj, )?(Dopad (těsně u|\d+ bod(|y|ů) (vlevo|vpravo) od) modrého tanku"
                    r"|Střela vyletěla z bojiště (vlevo|vpravo)|Zásah, (modrý|červený) tank zničen)")


def seen(event):
    role = event.source.getRole()
    if event.type.startswith("object:property-change:accessible-name") and role == pyatspi.ROLE_LABEL:
        names.append(event.source.name)
    if event.type.startswith("object:state-changed:showing") and event.detail1 == 1 \
            and role == pyatspi.ROLE_NOTIFICATION:
        notifications.append(event.source.name)
    if any(RESULT.match(n) for n in notifications):
        pyatspi.Registry.stop()


def press(key):
    subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW, "key", key])
    return False


pyatspi.Registry.registerEventListener(seen, "object:property-change:accessible-name",
                                       "object:state-changed:showing")
GLib.timeout_add(200, press, "F3")
GLib.timeout_add(700, press, "space")
GLib.timeout_add_seconds(20, lambda: pyatspi.Registry.stop() or False)
pyatspi.Registry.start()
print("label names changed to:", names)
print("announced:", notifications)
if "Vystřeleno" not in names:
    faults.append("no name change of the status label to 'Vystřeleno'")
order = [next((i for i, n in enumerate(notifications) if test(n)), None)
         for test in (NEW_GAME.match, lambda n: n == "Vystřeleno", RESULT.match)]
for what, index in zip(["the new game with where blue is", "'Vystřeleno'", "where the shell fell"], order):
    if index is None:
        faults.append(f"no announcement of {what}")
if None not in order and order != sorted(order):
    faults.append(f"announcements out of order: {order}")
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
