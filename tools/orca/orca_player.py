#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A player who only hears the game: plays red in two-player mode against a blue that fires
off the field to the right, deciding from nothing but what the Orca screen reader says.

The game and Orca run under a private Xvfb, D-Bus session and accessibility bus; Orca's
debug log (written line by line by tools/orca/orca_private.py, so each phrase can be read the
moment it is logged) is the player's ears, and xdotool its fingers. Red works out a first power from where blue is
said to stand, then searches on the power from where each shell is said to have fallen
(a secant step between a short and a long shot, a step along the flight's own slope
before it has both), and raises the barrel when the ground keeps the shell from reaching
blue. A game not won in 30 shots is given up and lost. Prints each game, the figures and
some of the phrases heard.
Usage: tools/orca/orca_player.py [games]   (the game from build/, or $DUNIVO_BUILD_DIR)
"""
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GAME = os.path.join(os.environ.get("DUNIVO_BUILD_DIR", os.path.join(ROOT, "build")), "bin", "dunivo")
GIVE_UP = 30  # red's shots in one game
MIN_POWER, MAX_POWER = 40, 1000

TURN = re.compile(r"Hraje (červený|modrý) tank")
# Where the other tank stands, seen by the side to play.
SITUATION = re.compile(r"(Modrý|Červený) tank je (\d+) bod\w* (vpravo|vlevo) (?:a (\d+) bod\w* (níž|výš)|ve stejné výšce)")
LANDED = re.compile(r"Dopad (?:(\d+) bod\w* (vlevo|vpravo) od|těsně u) (modrého|červeného) tanku")
LEFT_FIELD = re.compile(r"Střela vyletěla z bojiště (vlevo|vpravo)")
DESTROYED = re.compile(r"Zásah, (modrý|červený) tank zničen")
RESULT = re.compile(f"{LANDED.pattern}|{LEFT_FIELD.pattern}|{DESTROYED.pattern}")
# Kinds of phrase shown at the end of a run, each with the first one heard.
SAMPLES = {
    "new game": r"^Nová hra",
    "situation, red": r"Modrý tank je",
    "situation, blue": r"Červený tank je",
    "landing": r"Dopad \d+ bod",
    "close by": r"Dopad těsně",
    "left the field": r"Střela vyletěla",
    "over the edge": r"Přes okraj",
    "hit": r"Zásah",
    "pause": r"\bPauza\b",
    "flight goes on": r"Let pokračuje",
    "angle": r"Úhel \d+, do",
}


class Strip:
    """The aim on the strip as last said: elevation, lean and power of the side to play.
    The game says only what changed, so the last value said is the one shown."""

    def __init__(self):
        self.elevation, self.lean, self.power = 60, "doprava", 400

    def hear(self, phrase):
        for part in phrase.rstrip(".").split(", "):
            if re.fullmatch(r"Úhel \d+", part):
                self.elevation = int(part.split()[1])
            elif part in ("doprava", "doleva"):
                self.lean = part
            elif re.fullmatch(r"Síla \d+", part):
                self.power = int(part.split()[1])

    def bar(self):
        """The angle bar's value: 0 straight up, positive leaning right."""
        tilt = 90 - self.elevation
        return tilt if self.lean == "doprava" else -tilt


class Ears:
    """What Orca said, phrase by phrase, from its log; a phrase is taken once."""

    def __init__(self, path):
        self.path, self.offset, self.heard, self.taken = path, 0, [], 0
        self.strip = Strip()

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
                    self.strip.hear(said.group(1))

    def forget(self):
        """Everything said so far is old news."""
        self.listen()
        self.taken = len(self.heard)

    def wait(self, pattern, seconds=30):
        """Takes phrases until one matches and returns it; None when none did in time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.listen()
            while self.taken < len(self.heard):
                phrase = self.heard[self.taken]
                self.taken += 1
                if re.search(pattern, phrase):
                    return phrase
            time.sleep(0.02)
        return None

    def log_contains(self, text, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.path.exists(self.path):
                with open(self.path, encoding="utf-8", errors="replace") as log:
                    if text in log.read():
                        return True
            time.sleep(0.1)
        return False


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "20", *names], check=True)


class Flight:
    """The game's flight, tick by tick, for red's shell: a fifth of the velocity a tick in
    twips (15 to a pixel), and 10 off the vertical velocity after each move."""

    PI = 3.14159265358979

    @staticmethod
    def reach(elevation, power, below):
        """How far right of red's centre, in pixels, the shell comes down to blue's level
        (`below` pixels lower than red; the shell starts 5 twips above red's top); None
        when it never comes down there from above."""
        # A probe 4 pixels under the shell meets the tank's top: aim the shell's centre a
        # pixel above the top, the middle of the rows where it is seen.
        level = (below - 1) * 15
        for x, y, nx, ny in Flight.steps(elevation, power):
            if y < level <= ny:
                return (x + (nx - x) * (level - y) / (ny - y)) / 15
        return None

    @staticmethod
    def height(elevation, power, across):
        """How high above red's top, in pixels, the shell passes `across` pixels right of
        red's centre; None when it has fallen out of the field before."""
        for x, y, nx, ny in Flight.steps(elevation, power):
            if x <= across * 15 < nx:
                return -(y + (ny - y) * (across * 15 - x) / (nx - x)) / 15
        return None

    @staticmethod
    def steps(elevation, power):
        """(x, y) before and after each tick, in twips from red's centre and top, y down."""
        tilt = (90 - elevation) * (Flight.PI / 180)
        vx, vy = math.sin(tilt) * power, math.cos(tilt) * power
        x, y = 0.0, -5.0
        while y < 500 * 15:
            nx, ny = x + vx / 5, y - vy / 5
            vy -= 10
            yield x, y, nx, ny
            x, y = nx, ny

    @staticmethod
    def power_for(elevation, dx, below):
        """The power that brings the shell down at `dx`; None when none does."""
        def short(power):
            reach = Flight.reach(elevation, power, below)
            return reach is None or reach < dx
        if short(MAX_POWER):
            return None
        low, high = MIN_POWER, MAX_POWER  # short(low) or low is the answer; not short(high)
        if not short(low):
            return low
        while high - low > 1:
            middle = (low + high) // 2
            low, high = (middle, high) if short(middle) else (low, middle)
        # Close to red and high above it, blue may be out of reach at this elevation: the
        # weakest shell that climbs to its level comes down there far beyond it.
        best = min((low, high), key=lambda p: abs((Flight.reach(elevation, p, below) or -math.inf) - dx))
        return best if abs(Flight.reach(elevation, best, below) - dx) <= 3 else None


class Aimer:
    """Red's search for a power (and, when the ground is in the way, an elevation) that
    destroys blue, from where blue stands and where each shell fell."""

    # Tried in this order: the first that clears the ground before blue, with a power that
    # leaves room to correct.
    ELEVATIONS = (60, 65, 70, 75, 80, 85, 88, 55, 50, 45, 40)
    STEEPER = 15  # more when the ground keeps the shell from blue

    def __init__(self, dx, below):
        self.dx, self.below = dx, below
        self.shots = {}  # elevation -> [(power, offset)]; a shell out at the right is +inf
        usable = [e for e in self.ELEVATIONS if self.allowed(e) and self.power(e) is not None]
        clear = [e for e in usable if self.clears(e)]
        self.elevation = next((e for e in clear if self.power(e) <= 900), None) or next(
            iter(clear), None) or max(usable, default=max(e for e in self.ELEVATIONS if self.allowed(e)))

    def allowed(self, elevation):
        # Nearly upright, a shell that falls short could come down on red itself.
        return elevation <= (88 if self.dx >= 20 else 80)

    def clears(self, elevation):
        """Whether the shell aimed at blue passes above the ground that rises to blue's
        level in front of its notch: the end of the terrain's line there, 15 pixels thick,
        reaches from 28 to 13 pixels left of blue's centre (red's own notch ends 13 pixels
        right of red's centre)."""
        power = self.power(elevation)
        if power is None:
            return False
        near, far = max(13, self.dx - 32), self.dx - 10
        if far <= near:
            return True
        heights = [Flight.height(elevation, power, x) for x in (near, far)]
        return all(h is not None and h >= -self.below + 6 for h in heights)

    def power(self, elevation, dx=None):
        return Flight.power_for(elevation, self.dx if dx is None else dx, self.below)

    def reach(self, power):
        reach = Flight.reach(self.elevation, power, self.below)
        return -self.dx if reach is None else reach

    def record(self, power, offset):
        self.shots.setdefault(self.elevation, []).append((power, offset))

    def aim(self):
        """The next (elevation, power)."""
        for _ in range(4):
            power = self.next_power()
            if power is not None:
                return self.elevation, power
            if not self.steepen():
                break
        # Nowhere left to go. Each crater bites into the ground in the way, so keep to the
        # modelled power, trying those around it; with no model of it, halve the powers
        # between the strongest short shell and the weakest long one.
        shots = self.shots.get(self.elevation, [])
        low = max((p for p, o in shots if o < 0), default=MIN_POWER - 1)
        high = min((p for p, o in shots if o > 0), default=MAX_POWER + 1)
        start = self.power(self.elevation)
        if start is None:
            power = self.untried((low + high) // 2, low, high)
            if power is not None:
                return self.elevation, power
            start = (low + high) // 2
        tried = {p for p, _ in shots}
        return self.elevation, min((p for p in range(MIN_POWER, MAX_POWER + 1) if p not in tried),
                                   key=lambda p: abs(p - start))

    def steepen(self):
        steeper = [e for e in range(self.elevation + self.STEEPER, self.elevation, -5)
                   if self.allowed(e) and e not in self.shots and self.power(e) is not None]
        if not steeper:
            return False
        self.elevation = next((e for e in steeper if self.clears(e)), steeper[0])
        return True

    def next_power(self):
        """The next power at the current elevation; None when this elevation cannot hit."""
        shots = self.shots.get(self.elevation, [])
        if not shots:
            return self.power(self.elevation)
        if self.blocked(shots):
            return None
        shorts = [(p, o) for p, o in shots if o < 0]
        longs = [(p, o) for p, o in shots if o > 0]
        low = max(shorts) if shorts else None
        high = min(longs) if longs else None
        if low and high:
            if math.isinf(high[1]) or math.isinf(low[1]):
                guess = (low[0] + high[0]) / 2
            else:
                guess = low[0] + (high[0] - low[0]) * -low[1] / (high[1] - low[1])
        else:
            power, offset = min(shots, key=lambda s: abs(s[1]))
            if math.isinf(offset):
                # Out at the right: come down at the least overshoot that leaves the field.
                offset = max(7, 626 - min(619, 305 + self.dx))
            bias = (self.dx + offset) - self.reach(power)
            guess = self.power(self.elevation, self.dx - bias)
            if guess is None:
                return None
        return self.untried(round(guess), low[0] if low else MIN_POWER - 1, high[0] if high else MAX_POWER + 1)

    def blocked(self, shots):
        """Whether the ground keeps this elevation's shells from blue."""
        # The flight is modelled closely: a first shell well short hit the ground on the way.
        if len(shots) == 1 and shots[0][1] < -20:
            return True
        shorts = sorted((p, o) for p, o in shots if -math.inf < o < 0)
        longs = sorted((p, o) for p, o in shots if 0 < o < math.inf)
        # More power barely moves the landing: the near wall (or a hill) before blue, or
        # the far wall behind it, stops every shell.
        for pair in (shorts[-2:], longs[:2]):
            if len(pair) < 2:
                continue
            (p1, o1), (p2, o2) = pair
            model = self.reach(p2) - self.reach(p1)
            if model > 8 and o2 - o1 < 0.35 * model:
                return True
        if shorts and longs:
            (p1, o1), (p2, o2) = shorts[-1], longs[0]
            model = self.reach(p2) - self.reach(p1)
            # The landing leaps over blue: it stands where no shell at this elevation comes down.
            if p2 - p1 <= 1 or (model <= 15 and o2 - o1 > model + 30):
                return True
        return False

    def untried(self, guess, low, high):
        """The power nearest the guess strictly between low and high not yet fired."""
        tried = {p for p, _ in self.shots.get(self.elevation, [])}
        candidates = [p for p in range(low + 1, high) if p not in tried]
        if not candidates:
            return None
        return min(candidates, key=lambda p: (abs(p - guess), p))


class Player:
    def __init__(self, ears):
        self.ears = ears

    def settle(self, wanted, press, what, seconds=8):
        """Presses keys until the strip says the wanted value; nudges the game to say it
        again when the last word of a run of presses was lost."""
        for attempt in range(4):
            presses = press()
            if not presses and attempt == 0:
                return
            if presses:
                keys(*presses)
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                self.ears.listen()
                if wanted():
                    return
                time.sleep(0.02)
            if wanted():
                return
            # Say it again: one step away and back.
            keys("Page_Down", "Page_Up") if what == "power" else keys("Left", "Right")
        raise RuntimeError(f"the {what} was never said as wanted")

    def set_power(self, power):
        strip = self.ears.strip

        def press():
            steps = power - strip.power
            presses = ["Page_Up" if steps > 0 else "Page_Down"] * (abs(steps) // 10)
            return presses + ["Up" if steps > 0 else "Down"] * (abs(steps) % 10)
        self.settle(lambda: strip.power == power, press, "power")

    def set_bar(self, bar):
        """The angle bar's value: positive leans right, and Right adds one. The lean is said
        only when it changes, and a quick run of presses can drown that word, so the barrel
        is brought upright and tipped over by one press on its own."""
        strip = self.ears.strip
        now = strip.bar()
        stops = [bar]
        if now * bar < 0 or (now != 0 and bar == 0):
            stops = [0, 1 if bar > 0 else -1, bar] if bar else [0]
        for stop in stops:
            def press(stop=stop):
                steps = stop - strip.bar()
                return ["Right" if steps > 0 else "Left"] * abs(steps)
            self.settle(lambda stop=stop: strip.bar() == stop, press, "angle")

    def fire(self, pause=False):
        """Fires and returns what was said of the shell's end. With `pause`, pauses the
        flight with F5 and lets it go on again."""
        for _ in range(3):
            self.ears.forget()
            keys("space", "F5") if pause else keys("space")
            if self.ears.wait("Vystřeleno", 5):
                break
        else:
            raise RuntimeError("the shot was never said")
        if pause:
            said = self.ears.wait(rf"\bPauza\b|{RESULT.pattern}", 60)
            if said and RESULT.search(said):
                return said
            keys("F5")
            self.ears.wait("Let pokračuje", 10)
        said = self.ears.wait(RESULT.pattern, 60)
        if said is None:
            raise RuntimeError("the end of the shell's flight was never said")
        return said

    def blue_turn(self):
        # Blue fires leaning right at full power: off the field at once, away from red.
        self.set_bar(30)
        self.set_power(MAX_POWER)
        return self.fire()

    def next_turn(self, said):
        """The phrase that gave the turn: `said` when it did, else the next one."""
        if said and TURN.search(said):
            return said
        turn = self.ears.wait(TURN.pattern, 60)
        if turn is None:
            raise RuntimeError("nobody's turn was said")
        return turn

    def play_game(self, opening):
        """Plays one game from its opening phrase to its end; returns red's shots, whether
        red destroyed blue, whether any tank was destroyed, and how each of red's shells fell."""
        shots, aimer, situation, trace = [], None, None, []
        said = opening
        while True:
            turn = self.next_turn(said)
            found = SITUATION.search(turn)
            if found:
                situation = found
            if TURN.search(turn).group(1) == "modrý":
                said = self.blue_turn()
                if DESTROYED.search(said):
                    return len(shots), False, True, trace + [said]
                continue
            if situation is None:
                raise RuntimeError("where blue stands was never said")
            if aimer is None:
                aimer = Aimer(*red_view(situation))
            if len(shots) >= GIVE_UP:
                return len(shots), False, False, trace
            elevation, power = aimer.aim()
            self.set_bar(90 - elevation)
            self.set_power(power)
            shots.append((elevation, power))
            said = self.fire(pause=len(shots) == 1)
            destroyed = DESTROYED.search(said)
            if destroyed:
                trace.append(f"{elevation}/{power} hit")
                return len(shots), destroyed.group(1) == "modrý", True, trace
            offset = offset_of(said)
            trace.append(f"{elevation}/{power} {offset:+g}")
            aimer.record(power, offset)


def red_view(situation):
    """(dx, below): blue's left edge right of red's, and its top below red's, in pixels."""
    who, across, side, down, way = situation.groups()
    across = int(across)
    down = int(down) if down else 0
    if way == "výš":
        down = -down
    # Said to blue, it is where red stands: the other way round.
    return (across, down) if who == "Modrý" else (across, -down)


def offset_of(said):
    """Where red's shell fell from blue's centre, pixels to the right; +inf when it left the
    field at the right, -inf at the left."""
    landed, out = LANDED.search(said), LEFT_FIELD.search(said)
    if landed:
        return int(landed.group(1) or 0) * (-1 if landed.group(2) == "vlevo" else 1)
    if out:
        return math.inf if out.group(1) == "vpravo" else -math.inf
    raise RuntimeError(f"no landing in {said!r}")


def main():
    games = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    if not os.access(GAME, os.X_OK):
        sys.exit(f"no {GAME}: build first (scripts/build.sh)")
    work = tempfile.mkdtemp()
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                pass_fds=(3,) if os.dup2(out.fileno(), 3) == 3 else (),
                                stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not os.path.getsize(display_file) and time.monotonic() < deadline:
        time.sleep(0.05)
    env = dict(os.environ, DISPLAY=":" + open(display_file).read().strip(),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_RUNTIME_DIR=os.path.join(work, "run"), PLAYER_WORK=work)
    for d in ("config", "data"):
        os.makedirs(os.path.join(work, d))
    os.makedirs(os.path.join(work, "run"), mode=0o700)
    log = os.path.join(work, "orca.log")
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside",
                                str(games), log], env=env)
    try:
        code = session.wait()
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(code)


def wait_for_accessibility_bus(seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)
    raise RuntimeError("the accessibility bus never came up")


def start_game(ears, key, mode_phrase):
    """Presses `key` until the new game is said; returns the phrase."""
    for _ in range(3):
        ears.forget()
        keys(key)
        said = ears.wait(mode_phrase, 15)
        if said:
            return said
    raise RuntimeError(f"{key} started no game")


def inside(games, log):
    work = os.environ["PLAYER_WORK"]
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ears = Ears(log)
    children = [subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], **quiet)]
    try:
        wait_for_accessibility_bus()
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"], **quiet)
        children.append(subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "orca_private.py"),
                                          "--disable", "speech", "--disable", "braille", "--debug-file", log,
                                          "-u", os.path.join(work, "orca-prefs")], **quiet))
        if not ears.log_contains("Startup complete", 60):
            raise RuntimeError("Orca never started")
        children.append(subprocess.Popen([GAME], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"), **quiet))
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Dunivo"],
                                capture_output=True, text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        ears.wait(r"Nová hra, Jeden hráč", 20)
        player = Player(ears)
        opening = start_game(ears, "F3", r"Nová hra, Dva hráči")
        results = []
        for number in range(1, games + 1):
            shots, won, destroyed, trace = player.play_game(opening)
            results.append((shots, won))
            print(f"game {number}: {'won' if won else 'lost'} in {shots} shots: {', '.join(trace)}", flush=True)
            if destroyed:
                ears.wait(r"Stiskněte mezerník", 15)
                opening = start_game(ears, "space", r"Nová hra, Dva hráči")
            else:
                # Given up with both tanks standing: a new game, the scores cleared.
                opening = start_game(ears, "F3", r"Nová hra, Dva hráči")
        report(results, ears.heard)
    except RuntimeError as fault:
        print("gave up:", fault, "; last heard:", ears.heard[-8:], file=sys.stderr)
        raise
    finally:
        for child in reversed(children):
            child.terminate()
        for child in reversed(children):
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()


def report(results, heard):
    shots = [s for s, _ in results]
    won = sum(1 for _, w in results if w)
    print(f"games {len(results)}, won {won}, lost {len(results) - won}")
    print(f"red's shots per game: mean {statistics.mean(shots):.2f}, median {statistics.median(shots)}, "
          f"max {max(shots)}")
    print(f"phrases heard: {len(heard)}; the first of each kind:")
    for kind, pattern in SAMPLES.items():
        phrase = next((p for p in heard if re.search(pattern, p)), None)
        print(f"  {kind}: {phrase!r}" if phrase else f"  {kind}: not heard")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--inside":
        inside(int(sys.argv[2]), sys.argv[3])
    else:
        main()
