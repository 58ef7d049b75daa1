# SPDX-License-Identifier: GPL-3.0-or-later
"""Works two real games, a host and a joiner, from outside as a screen reader user would.

Reads the join code from the host's box, types it and the host's address into the joiner's
box and presses Připojit, all through AT-SPI. Then it checks what each game announces: that
the opponent joined, the opponent's aim as it changes, the shot, and the end of the network
game when the host ends. After the shot it compares the two playfields pixel for pixel.
Prints what it heard; exits non-zero on a fault.
"""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

HOST, JOINER = int(sys.argv[1]), int(sys.argv[2])
WORK = sys.argv[3]
heard = {HOST: [], JOINER: []}
faults = []


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def app_of(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(pid, role, name=None):
    app = app_of(pid)
    if app is None:
        return None
    for node in walk(app):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--onlyvisible", "--name", "^Dunivo - (Jeden|Dva)"],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def keys(pid, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window_of(pid), "key", *names])


def focus(pid):
    subprocess.run(["xdotool", "windowfocus", "--sync", window_of(pid)])


def said(pid, pattern):
    # A notification's name can reach the bus after the event that shows it: the names the
    # tree holds now count too.
    app = app_of(pid)
    if app is not None:
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_NOTIFICATION:
                node.clear_cache()  # the client library keeps a name it read before
                if node.name and node.name not in heard[pid]:
                    heard[pid].append(node.name)
    return any(re.search(pattern, words) for words in heard[pid])


def field_picture(pid, name):
    field = find(pid, pyatspi.ROLE_UNKNOWN, "Bojiště") or next(
        (n for n in walk(app_of(pid)) if n.name == "Bojiště"), None)
    box = field.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    path = f"{WORK}/{name}.png"
    subprocess.run(["import", "-window", window_of(pid), "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}",
                    "+repage", path], check=True)
    return path


def seen(event):
    try:
        hear(event)
    except Exception as error:  # an event of a program that has just ended
        print(f"({error})")


def hear(event):
    if event.type.startswith("object:state-changed:showing") and event.detail1 == 1 \
            and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        pid = event.host_application.get_process_id()
        if pid in heard and event.source.name and event.source.name not in heard[pid]:
            heard[pid].append(event.source.name)


# The steps, each an action once the one before it is done, and what must come of it.
state = {"code": None, "port": None}


def read_code():
    label = find(HOST, pyatspi.ROLE_LABEL, "Kód hry")
    addresses = find(HOST, pyatspi.ROLE_LABEL, "Adresy tohoto počítače")
    if label is None or addresses is None or not addresses.description:
        return False
    state["code"] = re.sub(r"\D", "", label.description)
    state["port"] = re.findall(r":(\d+)", addresses.description.split(",")[0])[-1]
    return len(state["code"]) == 15


def type_code():
    fields = [n for n in walk(app_of(JOINER)) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
    button = find(JOINER, pyatspi.ROLE_PUSH_BUTTON, "Připojit")
    if len(fields) < 2 or button is None:
        return False
    fields[0].queryEditableText().setTextContents(f"127.0.0.1:{state['port']}")
    fields[1].queryEditableText().setTextContents(state["code"])
    button.queryAction().doAction(0)
    return True


def move_hosts_power():
    focus(JOINER)
    bar = find(HOST, pyatspi.ROLE_SCROLL_BAR, "Síla")
    if bar is None:
        return False
    bar.queryValue().currentValue = 612
    return True


def shoot():
    keys(HOST, "space")
    return True


def compare_fields():
    # Side by side, so that neither window hides the other from the screenshot.
    for pid, x in ((HOST, 0), (JOINER, 800)):
        subprocess.run(["xdotool", "windowmove", "--sync", window_of(pid), str(x), "0"])
    focus(JOINER)
    time.sleep(2)  # both shells down, and the joiner's missed news said
    result = subprocess.run(["compare", "-metric", "AE", field_picture(HOST, "host"), field_picture(JOINER, "joiner"),
                             "null:"], capture_output=True, text=True)
    print("pixels that differ between the two fields:", result.stderr.strip())
    if result.returncode != 0:
        faults.append("the two fields differ after the shot")
    return True


def end_host():
    keys(HOST, "alt+F4")
    focus(JOINER)
    return True


def end_joiner():
    # The box that told of the end first, then the game.
    box = subprocess.run(["xdotool", "search", "--all", "--pid", str(JOINER), "--onlyvisible", "--name",
                          "Síťová hra"], capture_output=True, text=True).stdout.split()
    if not box:
        return False
    subprocess.run(["xdotool", "windowfocus", "--sync", box[0], "key", "Return"])
    keys(JOINER, "alt+F4")
    return True


RESULT = r"(Dopad|Střela vyletěla|Zásah)"
steps = [
    ("read the host's code", read_code, None),
    ("type it into the joiner's box", type_code, None),
    # Without a window manager nothing makes a window active when a box over it closes.
    ("the host hears its opponent join", lambda: (focus(HOST), said(HOST, "Soupeř se připojil"))[1], None),
    ("the joiner hears it joined", lambda: (focus(JOINER), said(JOINER, "Připojeno ke hře"))[1], None),
    ("move the host's power bar", move_hosts_power, None),
    ("the joiner hears the opponent's power", lambda: said(JOINER, r"Síla 612"), None),
    ("the host shoots", shoot, None),
    ("the joiner hears where the shell fell", lambda: (focus(JOINER), said(JOINER, RESULT))[1], None),
    ("both fields alike", compare_fields, None),
    ("the host ends", end_host, None),
    ("the joiner hears the network game end", lambda: said(JOINER, "Soupeř ukončil hru"), None),
    ("the joiner ends", end_joiner, None),
]
deadline = [time.monotonic() + 20]


def step():
    name, action, _ = steps[0]
    try:
        done = action()
    except Exception as error:  # the tree changes under the reader while windows come and go
        print(f"({name}: {error})")
        done = False
    if done:
        print("done:", name)
        steps.pop(0)
        deadline[0] = time.monotonic() + 20
    elif time.monotonic() > deadline[0]:
        faults.append(f"timed out: {name}")
        steps.clear()
    if not steps:
        pyatspi.Registry.stop()
        return False
    return True


pyatspi.Registry.registerEventListener(seen, "object:state-changed:showing")
GLib.timeout_add(200, step)
pyatspi.Registry.start()
print("the host heard:", heard[HOST])
print("the joiner heard:", heard[JOINER])
for fault in faults:
    print("FAULT:", fault)
sys.exit(1 if faults else 0)
