#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A player who only hears the game: plays red in two-player mode against a blue that fires
away, deciding from nothing but what the Orca screen reader says.

The game and Orca run under a private Xvfb, D-Bus session and accessibility bus; Orca's
debug log (opened line-buffered, so each phrase can be read the moment it is logged) is
the player's ears, and xdotool its fingers. Red aims at 45 degrees and works out the power
from where blue is said to stand, then corrects it by where each shell is said to have
fallen. Prints each game and the figures at the end.
Usage: scripts/orca_player.py [games]   (the game from build/, or $DUNIVO_BUILD_DIR)
"""
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(os.environ.get("DUNIVO_BUILD_DIR", os.path.join(ROOT, "build")), "bin", "dunivo")
GIVE_UP = 30  # red's shots in one game

# Orca with its log opened line-buffered: the player reads it while Orca writes it.
ORCA = """
import builtins, runpy, sys
log = sys.argv[sys.argv.index("--debug-file") + 1]
real_open = builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return real_open(file, mode, 1, *args, **kwargs)
    return real_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""

SITUATION = re.compile(r"Modrý tank je (\d+) bod\w* (vpravo|vlevo) (?:a (\d+) bod\w* (níž|výš)|ve stejné výšce)")
LANDED = re.compile(r"Dopad (?:(\d+) bod\w* (vlevo|vpravo) od|těsně u) modrého tanku")
LEFT_FIELD = re.compile(r"Střela vyletěla z bojiště (vlevo|vpravo)")
DESTROYED = re.compile(r"Zásah, (modrý|červený) tank zničen")
BLUE_RESULT = re.compile(r"od červeného tanku|těsně u červeného|Střela vyletěla|Zásah")
ANGLE = re.compile(r"Úhel (\d+)(?:, (doprava|doleva))?")
POWER = re.compile(r"Síla (\d+)")


class Ears:
    """What Orca said, phrase by phrase, from its log."""

    def __init__(self, path):
        self.path, self.offset, self.heard = path, 0, []

    def listen(self):
        if not os.path.exists(self.path):
            return
        with open(self.path, encoding="utf-8", errors="replace") as log:
            log.seek(self.offset)
            while True:
                line = log.readline()
                if not line.endswith("\n"):
                    break
                self.offset = log.tell()
                said = re.search(r"SPEECH OUTPUT: '(.*)'\s*\{", line)
                if said:
                    self.heard.append(said.group(1))

    def wait(self, pattern, seconds=20):
        """The first phrase from now on that matches, or None."""
        start = len(self.heard)
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.listen()
            for phrase in self.heard[start:]:
                if re.search(pattern, phrase):
                    return phrase
            time.sleep(0.02)
        return None

    def last(self, pattern):
        self.listen()
        for phrase in reversed(self.heard):
            found = re.search(pattern, phrase)
            if found:
                return found
        return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "25", *names], check=True)


def power_for(dx, below, angle=45):
    """The power whose shell, fired at `angle` degrees of elevation, comes down `below`
    pixels lower at `dx` pixels: the game moves it a fifth of its velocity a tick, in
    fifteenths of a pixel, and gravity takes 10 off the vertical velocity each tick."""
    def reach(power):
        vx = math.cos(math.radians(angle)) * power / 75
        vy = math.sin(math.radians(angle)) * power / 75
        g = 1 / 15  # y(t) = vy t - t^2 / 15
        ticks = (vy + math.sqrt(max(0.0, vy * vy + 4 * g * below))) / (2 * g)
        return vx * ticks
    low, high = 40, 1000
    for _ in range(40):
        middle = (low + high) / 2
        low, high = (middle, high) if reach(middle) < dx else (low, middle)
    return round((low + high) / 2)


class Player:
    def __init__(self, ears):
        self.ears = ears

    def set_power(self, power):
        power = max(40, min(1000, power))
        found = self.ears.last(POWER)
        now = int(found.group(1)) if found else 400
        steps = power - now
        presses = ["Page_Up" if steps > 0 else "Page_Down"] * (abs(steps) // 10)
        presses += ["Up" if steps > 0 else "Down"] * (abs(steps) % 10)
        if presses:
            keys(*presses)
            self.ears.wait(rf"Síla {power}\b", 10)

    def set_angle(self, elevation):
        found = self.ears.last(ANGLE)
        now = int(found.group(1)) if found else 60
        # Leaning right, a press of Right lowers the barrel by a degree.
        steps = now - elevation
        if steps:
            keys(*(["Right" if steps > 0 else "Left"] * abs(steps)))
            self.ears.wait(rf"Úhel {elevation}\b", 10)

    def fire(self, result):
        """Fires, pressing Space again if the shot was not said (a key lost on the way)."""
        for _ in range(3):
            mark = len(self.ears.heard)
            keys("space")
            if self.ears.wait("Vystřeleno", 3) or any("Vystřeleno" in p for p in self.ears.heard[mark:]):
                return self.ears.wait(result, 30)
        return None

    def blue_turn(self):
        # Blue fires at full power leaning left: over red and out of the field.
        keys("Home")
        time.sleep(0.2)
        return self.fire(BLUE_RESULT.pattern)

    def play_game(self, opening):
        """Plays one game from its opening phrase to its end; returns red's shots and
        whether red won."""
        shots, aim_dx, situation = 0, None, None
        while True:
            turn, opening = opening or self.ears.wait(r"Hraje (červený|modrý) tank", 30), None
            if turn is None:
                raise RuntimeError("nobody's turn was said")
            if "modrý" in turn:
                result = self.blue_turn()
                if result and "červený tank zničen" in result:
                    return shots, False
                # The turn passes in the same breath as the shell lands.
                opening = result if result and "Hraje" in result else None
                continue
            situation = SITUATION.search(turn) or situation
            dx = int(situation.group(1)) * (1 if situation.group(2) == "vpravo" else -1)
            below = (int(situation.group(3)) if situation.group(3) else 0) * (1 if situation.group(4) == "níž" else -1)
            if aim_dx is None:
                aim_dx, elevation, shorts = dx, 45, []
                self.set_angle(elevation)
            if shots >= GIVE_UP:
                return shots, False
            # Short again by about as much: a hill in the way, so a steeper shot.
            if len(shorts) >= 2 and abs(shorts[-1] - shorts[-2]) < 15 and elevation < 75:
                elevation += 10
                self.set_angle(elevation)
                aim_dx, shorts = dx, []
            self.set_power(power_for(aim_dx, below, elevation))
            time.sleep(0.1)
            shots += 1
            result = self.fire(r"Dopad|Střela vyletěla|Zásah")
            if result is None:
                raise RuntimeError("no result of red's shot was said")
            if DESTROYED.search(result):
                return shots, DESTROYED.search(result).group(1) == "modrý"
            opening = result if "Hraje" in result else None
            landed, out = LANDED.search(result), LEFT_FIELD.search(result)
            if landed and landed.group(1):
                offset = int(landed.group(1)) * (-1 if landed.group(2) == "vlevo" else 1)
                aim_dx -= offset
                if offset < 0:
                    shorts.append(offset)
            elif out:
                aim_dx += -60 if out.group(1) == "vpravo" else 60
            # Landed right by the tank without hitting it: a touch further.
            elif landed:
                aim_dx += 2


def main():
    games = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    work = tempfile.mkdtemp()
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                pass_fds=(3,) if os.dup2(out.fileno(), 3) == 3 else (),
                                stderr=subprocess.DEVNULL)
    for _ in range(50):
        if os.path.getsize(display_file):
            break
        time.sleep(0.1)
    env = dict(os.environ, DISPLAY=":" + open(display_file).read().strip(),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"), PLAYER_WORK=work)
    for d in ("config", "data"):
        os.makedirs(os.path.join(work, d))
    os.makedirs(os.path.join(work, "run"), mode=0o700)
    log = os.path.join(work, "orca.log")
    with open(os.path.join(work, "orca_lb.py"), "w") as f:
        f.write(ORCA)
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside",
                                str(games), log], env=env)
    try:
        code = session.wait()
    finally:
        xvfb.kill()
    sys.exit(code)


def inside(games, log):
    work = os.environ["PLAYER_WORK"]
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ears = None
    children = [subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], **quiet)]
    time.sleep(1)
    subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"], **quiet)
    children.append(subprocess.Popen(["/usr/bin/python3", os.path.join(work, "orca_lb.py"), "--disable", "speech",
                                      "--disable", "braille", "--debug-file", log, "-u",
                                      os.path.join(work, "orca-prefs")], **quiet))
    time.sleep(4)
    children.append(subprocess.Popen([GAME], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"), **quiet))
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Dunivo"],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        ears = Ears(log)
        ears.wait(r"Nová hra, Jeden hráč", 20)
        player = Player(ears)
        keys("F3")
        opening = ears.wait(r"Nová hra, Dva hráči", 10)
        results = []
        for number in range(1, games + 1):
            shots, won = player.play_game(opening)
            results.append((shots, won))
            print(f"game {number}: {'won' if won else 'lost'} in {shots} shots", flush=True)
            ears.wait(r"Stiskněte mezerník", 10)
            keys("space")
            opening = ears.wait(r"Nová hra", 10)
        won = [s for s, w in results if w]
        print(f"won {len(won)} of {len(results)} games")
        if won:
            print(f"shots per won game: mean {statistics.mean(won):.1f}, median {statistics.median(won)}, "
                  f"max {max(won)}")
        print(f"shots per game: mean {statistics.mean(s for s, _ in results):.1f}, "
              f"median {statistics.median(s for s, _ in results)}, max {max(s for s, _ in results)}")
        print("phrases heard:", len(ears.heard))
    except RuntimeError as fault:
        print("gave up:", fault, "; last heard:", ears.heard[-8:] if ears else [], file=sys.stderr)
        raise
    finally:
        for child in reversed(children):
            child.terminate()
        time.sleep(0.5)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--inside":
        inside(int(sys.argv[2]), sys.argv[3])
    else:
        main()
