#!/usr/bin/python3
"""The game in its real SDL window on a virtual display, played from outside.

    check_window.py PROGRAM OUT_DIR

Starts Xvfb, starts PROGRAM in it (the autopilot drives the car, the menus
are left to key presses sent with xdotool) and plays as a new player would:
the title (its interstitial loaded by then), the main menu, the garage's
"free coins" offer, the track screen, a race left from the pause dialog (the
interstitial comes due, none loaded), then a whole race and the track screen
again, where the loaded interstitial is due. It reads the console (every
screen, dialog and advert asked for is named there) and takes a screenshot at
each step into OUT_DIR.

Fails (exit status 1, naming the step) when a step does not come, when a
frame shows the advert placeholder's look (its dark slate backdrop over most
of the window), when the bonus card is not the game's own card, or when the
free coins are not paid exactly once.
"""

import json
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from PIL import ImageGrab

WIDTH, HEIGHT = 1280, 720
# The placeholder that used to stand for an advert: a backdrop and a big
# panel, flat fills in two dark slate colours, under "Advertisement /
# placeholder". The game's own dark backgrounds are textured: hardly a pixel
# of theirs is exactly one of these, while the placeholder is nearly all.
PLACEHOLDER_COLOURS = [(16, 18, 24), (30, 34, 44)]
PLACEHOLDER_NEAR = 1  # per channel
PLACEHOLDER_SHARE = 0.30
# However a full-window stand-in were drawn, it would leave no game to see:
# in no frame of the game do two flat colours cover this much of the window.
# Black is left out: the game's own fades and its results card stand on it.
FLAT_SHARE = 0.70
BLACK = (0, 0, 0)
# The bonus card: its panel and its orange edge, centred, 620 x 260.
CARD = (WIDTH // 2 - 310, HEIGHT // 2 - 130, WIDTH // 2 + 310, HEIGHT // 2 + 130)
CARD_PANEL = (23, 28, 43)
CARD_EDGE = (255, 138, 31)
REWARD = 1000
RACE_LIMIT_S = 300


class CheckFailed(Exception):
    pass


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def colour_shares(image):
    """(the share of the two most common colours but black, the share of the placeholder's colours)."""
    rgb = image.convert("RGB")
    counts = sorted((n, c) for n, c in rgb.getcolors(rgb.width * rgb.height) if c != BLACK)[::-1]
    total = rgb.width * rgb.height
    top = sum(n for n, _ in counts[:2])
    slate = sum(n for n, c in counts if any(near(c, p, PLACEHOLDER_NEAR) for p in PLACEHOLDER_COLOURS))
    return top / total, slate / total


class VirtualDisplay:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise CheckFailed("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Game:
    """The program, its console read line by line as it comes."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     bufsize=1)
        self.lines = []
        self.incoming = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.seen = 0  # lines already matched by wait_for

    def _read(self):
        for line in self.proc.stdout:
            self.incoming.put(line.rstrip("\n"))
        self.incoming.put(None)

    def _pull(self, timeout, end_expected=False):
        try:
            line = self.incoming.get(timeout=timeout)
        except queue.Empty:
            return False
        if line is None:
            if end_expected:
                return False
            raise CheckFailed(f"the game ended (status {self.proc.wait()})\n" + self.tail())
        self.lines.append(line)
        return True

    def wait_for(self, pattern, timeout, step):
        """The first line from here on that matches `pattern`; lines before it are passed."""
        deadline = time.monotonic() + timeout
        rx = re.compile(pattern)
        while True:
            while self.seen < len(self.lines):
                line = self.lines[self.seen]
                self.seen += 1
                m = rx.search(line)
                if m:
                    return m
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed(f"{step}: no console line /{pattern}/ within {timeout} s\n" + self.tail())
            self._pull(min(left, 0.2))

    def wait_for_all(self, patterns, timeout, step):
        """Lines from here on that match each of `patterns`, in any order (a frame's lines come as it runs)."""
        deadline = time.monotonic() + timeout
        rxs = [re.compile(p) for p in patterns]
        start = self.seen
        while True:
            found = {}
            for i in range(start, len(self.lines)):
                for k, rx in enumerate(rxs):
                    if k not in found and rx.search(self.lines[i]):
                        found[k] = i
            if len(found) == len(rxs):
                self.seen = max(found.values()) + 1
                return
            left = deadline - time.monotonic()
            if left <= 0:
                missing = " and ".join(f"/{p}/" for k, p in enumerate(patterns) if k not in found)
                raise CheckFailed(f"{step}: no console line {missing} within {timeout} s\n" + self.tail())
            self._pull(min(left, 0.2))

    def drain(self, end_expected=False):
        while self._pull(0, end_expected):
            pass

    def tail(self, n=25):
        return "\n".join("  | " + line for line in self.lines[-n:])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Check:
    def __init__(self, program, out_dir):
        self.program = program
        self.out = out_dir
        self.shots = 0
        self.data = tempfile.mkdtemp(prefix="apex-window-")
        os.makedirs(out_dir, exist_ok=True)
        for old in os.listdir(out_dir):
            if old.endswith(".png"):
                os.remove(os.path.join(out_dir, old))

    def key(self, name):
        subprocess.run(["xdotool", "key", "--delay", "60", name], env=self.env, check=True)

    def shot(self, name):
        """A screenshot, saved and checked for the placeholder's look."""
        image = ImageGrab.grab(xdisplay=self.display.name)
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{name}.png")
        image.save(path)
        flat, slate = colour_shares(image)
        print(f"  {os.path.basename(path)}: two flat colours {flat:.0%}, the placeholder's {slate:.0%}")
        if slate > PLACEHOLDER_SHARE:
            raise CheckFailed(f"{path}: the advert placeholder's backdrop covers {slate:.0%} of the window")
        if flat > FLAT_SHARE:
            raise CheckFailed(f"{path}: two colours cover {flat:.0%} of the window; no game in view")
        return image

    def coins(self):
        with open(os.path.join(self.data, "playerData.txt")) as f:
            return json.load(f)["coins"]

    def check_card(self, image, garage):
        """The card over the garage: the panel in the game's colours with its orange edge, the garage dimmed round it."""
        x0, y0, x1, y1 = CARD
        rgb = image.convert("RGB")
        inside = rgb.crop((x0 + 12, y0 + 12, x1 - 12, y1 - 12))
        counts = inside.getcolors(inside.width * inside.height)
        panel = sum(n for n, c in counts if near(c, CARD_PANEL, 6)) / (inside.width * inside.height)
        edge = [rgb.getpixel(p) for p in ((WIDTH // 2, y0 + 1), (WIDTH // 2, y1 - 2), (x0 + 1, HEIGHT // 2),
                                           (x1 - 2, HEIGHT // 2))]
        lit = [c for c in rgb.crop((x0 + 12, y0 + 12, x1 - 12, y1 - 12)).getdata() if min(c) > 200]
        outside = (0, 0, WIDTH, y0 - 10)

        def brightness(im):
            band = im.convert("L").crop(outside)
            return sum(band.getdata()) / (band.width * band.height)

        print(f"  bonus card: panel {panel:.0%}, edge {edge}, light text pixels {len(lit)}, "
              f"above it {brightness(image):.0f} (garage {brightness(garage):.0f})")
        if panel < 0.5:
            raise CheckFailed(f"the bonus card's panel is not the game's own ({panel:.0%} of it in its colour)")
        if not all(near(c, CARD_EDGE, 40) for c in edge):
            raise CheckFailed(f"the bonus card has no orange edge: {edge}")
        if len(lit) < 500:
            raise CheckFailed("the bonus card carries no text")
        if not brightness(image) < 0.6 * brightness(garage):
            raise CheckFailed("the garage is not dimmed behind the bonus card")

    def run(self):
        started = time.monotonic()
        self.display = VirtualDisplay()
        self.env = dict(os.environ, DISPLAY=self.display.name, SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        # The internet probe answered on loopback: the game believes it is
        # online, as a player's would, and still must not wait for an advert.
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        probe.listen(8)
        game = Game([self.program, "--autodrive", "--data-dir", self.data,
                     "--set", "probeHost=127.0.0.1", "--set", f"probePort={probe.getsockname()[1]}",
                     "--set", "backendBaseUrl=http://127.0.0.1:9/",
                     # Free coins offered, and the interstitial due after any race.
                     "--set", "adsVungle=true", "--set", "g_ad_timer=1000"], self.env)
        try:
            self.play(game)
        finally:
            game.stop()
            self.display.close()
            probe.close()
            shutil.rmtree(self.data, ignore_errors=True)
        game.drain(end_expected=True)
        if game.proc.returncode != 0:
            raise CheckFailed(f"the window, closed, ended with status {game.proc.returncode}\n" + game.tail())
        # Every advert asked for came to nothing on the screen.
        for line in game.lines:
            if (line.startswith("advert:") and not line.endswith(", nothing drawn")) or "Advertisement" in line:
                raise CheckFailed(f"an advert on the screen: {line}")
        print(f"check-window: no advert drawn from the title to a finished race and back; bonus card and coins right "
              f"({self.shots} screenshots in {self.out}, {time.monotonic() - started:.0f} s)")

    def play(self, game):
        game.wait_for(r"^Internet access is available$", 20, "start-up")
        game.wait_for(r"^start-up: done$", 20, "start-up")
        game.wait_for(r"^screen: menu$", 20, "title screen")
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Apex Loop$"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=20)
        subprocess.run(["xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT // 2)], env=self.env, check=True)
        time.sleep(2.0)  # the fade in, and the interstitial made ready as a network would
        self.shot("title")

        self.key("Return")
        game.wait_for_all([r"^advert: interstitial of admob counted as shown, nothing drawn$", r"^screen: menu2$"], 5,
                          "the title screen's interstitial")
        time.sleep(1.0)
        self.shot("main-menu")

        self.key("Left")
        self.key("Return")
        game.wait_for(r"^screen: garage$", 5, "garage")
        time.sleep(1.0)
        garage = self.shot("garage")
        coins_before = self.coins()

        self.key("Right")  # the next car, not owned, too dear
        time.sleep(0.3)
        self.key("Return")
        game.wait_for(r"^dialog: Not enough coins \[cancel \| free coins\]$", 5, "the free coins offer")
        time.sleep(0.4)
        self.shot("not-enough-coins")
        self.key("Right")
        self.key("Return")
        game.wait_for_all([r"^advert: incentivized of vungle left to the game, nothing drawn$",
                           r"^bonus card: \+1,?000 coins$"], 5, "free coins")
        time.sleep(0.35)
        self.check_card(self.shot("bonus-card"), garage)
        game.wait_for(r"^bonus card: closed$", 5, "bonus card")
        game.wait_for(r"^dialog: Coins received \[OK\]$", 5, "the coins paid")
        time.sleep(0.3)
        self.shot("coins-received")
        if self.coins() != coins_before + REWARD:
            raise CheckFailed(f"free coins: {coins_before} became {self.coins()}, not +{REWARD}")
        self.key("Return")
        time.sleep(2.0)  # the bonus is paid once, however long the garage stays
        if self.coins() != coins_before + REWARD:
            raise CheckFailed(f"free coins paid again: {self.coins()}")

        self.key("Escape")
        game.wait_for(r"^screen: menu2$", 5, "back to the main menu")
        time.sleep(0.8)
        self.key("Right")
        self.key("Return")
        game.wait_for(r"^screen: tracks$", 5, "track screen")
        time.sleep(1.0)
        self.shot("tracks")

        # A race left from the pause dialog: the interstitial comes due (its
        # timer is set short), none is loaded yet, one is asked for.
        self.key("Return")
        game.wait_for(r"^screen: play$", 5, "race")
        time.sleep(3.5)
        self.shot("race-start")
        self.key("Escape")
        game.wait_for(r"^dialog: GAME PAUSED \[RESUME \| QUIT \| HELP\]$", 5, "pause")
        time.sleep(0.3)
        self.shot("pause")
        self.key("Right")
        self.key("Return")
        game.wait_for_all([r"^screen: tracks$", r"^advert: interstitial of admob not loaded, nothing drawn$"], 5,
                          "the interstitial due, none loaded")
        time.sleep(1.5)  # loaded meanwhile, as a network would

        # A whole race; back on the track screen the loaded interstitial is due.
        self.key("Return")
        game.wait_for(r"^screen: play$", 5, "race")
        start = time.monotonic()
        result = None
        n = 0
        while result is None:
            time.sleep(0.5)
            game.drain()
            for line in game.lines[game.seen:]:
                m = re.match(r"^race result: .*outcome=(won|lost) .*coins=\+(\d+)", line)
                if m:
                    result = m
            if time.monotonic() - start > RACE_LIMIT_S:
                raise CheckFailed(f"race: no result within {RACE_LIMIT_S} s\n" + game.tail())
            if result is None and time.monotonic() - start > 8 * (n + 1):
                n += 1
                self.shot(f"race-{n:02d}")
        game.wait_for(r"^race result: ", 1, "race")
        print(f"  {result.group(0)}")
        time.sleep(1.0)
        self.shot("results")
        game.wait_for_all([r"^screen: tracks$", r"^advert: interstitial of admob counted as shown, nothing drawn$"],
                          15, "the interstitial between races")
        time.sleep(1.5)
        self.shot("tracks-after-race")
        won = int(result.group(2))
        if self.coins() != coins_before + REWARD + won:
            raise CheckFailed(f"coins after the race: {self.coins()}, not {coins_before} + {REWARD} + {won}")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        Check(sys.argv[1], sys.argv[2]).run()
    except CheckFailed as e:
        print(f"check-window: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
