#!/usr/bin/env python3
"""Checks the random game writer (random_games.py) against the game itself.

    random_games_test.py GENERATOR COURSE WORK_FOLDER

The same seed writes the same bytes, another seed other games; every game is a well-formed input
file of frames 1 up within its `# frames F` (3,600 to 20,000), never holds the quit key, and plays
to its last frame in the windowless door (spintunnel-course) with status 0; across the games every
kind of episode a player has comes up; and the games are lively: they fire, and their shots burst
orbs, as the door's sound events show.
"""

import filecmp
import os
import re
import shutil
import subprocess
import sys

SEED = 1
OTHER_SEED = 2
COUNT = 20
MIN_FRAMES, MAX_FRAMES = 3600, 20000
WIDTH, HEIGHT = 640, 480
# A player who fires fires often, and some shots find orbs: at least a shot every 100 frames and a
# burst every 1,000 in every game (the games of seed 1 have 4.6 to 16 shots and 0.5 to 5 bursts
# every 100 frames).
SHOTS_PER_FRAME = 1 / 100
BURSTS_PER_FRAME = 1 / 1000

NUMBER = r"-?[0-9]+"
LINE_FORMS = {
    "key": re.compile(r"^([0-9]+) key (space|[!-~]|0x[0-9a-f]{2})$"),
    "special": re.compile(r"^([0-9]+) special (left|right|up|down|[0-9]+)$"),
    "mouse": re.compile(
        r"^([0-9]+) mouse (left|middle|right|[0-9]+) (down|up) (%s) (%s)$" % (NUMBER, NUMBER)
    ),
    "motion": re.compile(r"^([0-9]+) motion (%s) (%s)$" % (NUMBER, NUMBER)),
}
QUIT = {"q", "Q", "0x71", "0x51"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def generate(generator, seed, out):
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(
        [sys.executable, generator, "--seed", str(seed), "--count", str(COUNT), "--out", out],
        check=True,
    )
    names = sorted(os.listdir(out))
    expected = ["game-%04d.txt" % index for index in range(1, COUNT + 1)]
    if names != expected:
        fail("seed %d wrote %s, not game-0001.txt to game-%04d.txt" % (seed, names, COUNT))
    return [os.path.join(out, name) for name in expected if name in names]


def inputs(path):
    """A game's input lines, without its comments."""
    with open(path, "rb") as file:
        return b"\n".join(line for line in file.read().split(b"\n") if not line.startswith(b"#"))


class Kinds:
    """What a game's lines show a player did, as the game and its sound take each input."""

    def __init__(self):
        self.seen = set()
        self.buttons_down = set()
        self.drag_motions = 0

    def take(self, form, words):
        if form == "key":
            word = words[2]
            kind = {
                "space": "fire",
                "z": "spin+",
                "x": "spin-",
                "c": "stop",
                "t": "texture",
                "m": "mute",
            }.get(word, "ignored key")
            self.seen.add(kind)
            if word.startswith("0x") and len(word) == 4:
                self.seen.add("ignored control key")
        elif form == "special":
            kind = {"left": "spin+", "right": "spin-", "down": "stop"}.get(words[2])
            self.seen.add(kind or "ignored special key")
            if words[2].isdigit():
                self.seen.add("special key by number")
        elif form == "mouse":
            button, state = words[2], words[3]
            if state == "down":
                if button == "left":
                    self.seen.add("fire")
                self.buttons_down.add(button)
                self.drag_motions = 0
            else:
                # A drag: a button held over many motion events, then let go.
                if button in self.buttons_down and self.drag_motions >= 10:
                    self.seen.add("drag " + button)
                self.buttons_down.discard(button)
        elif form == "motion":
            if self.buttons_down:
                self.drag_motions += 1
            else:
                self.seen.add("motion without a button")


EVERY_KIND = {
    "fire",
    "spin+",
    "spin-",
    "stop",
    "texture",
    "mute",
    "ignored key",
    "ignored control key",
    "ignored special key",
    "special key by number",
    "drag left",
    "drag right",
    "motion without a button",
}


def check_game(path, seed, kinds):
    """The file's own form; returns its frame count, or None if it has none."""
    name = os.path.basename(path)
    with open(path, "rb") as file:
        raw = file.read()
    try:
        lines = raw.decode("ascii").split("\n")
    except UnicodeDecodeError:
        fail("%s: not ASCII" % name)
        return None
    if lines[-1] != "":
        fail("%s: does not end with a line break" % name)
    lines = lines[:-1]
    header = re.fullmatch(r"# frames ([0-9]+)", lines[0]) if lines else None
    if not header:
        fail("%s: the first line is not '# frames N'" % name)
        return None
    frames = int(header.group(1))
    if not MIN_FRAMES <= frames <= MAX_FRAMES:
        fail("%s: %d frames, outside [%d, %d]" % (name, frames, MIN_FRAMES, MAX_FRAMES))
    if not any(
        line.startswith("#") and re.search(r"\bseed %d\b" % seed, line) for line in lines[1:3]
    ):
        fail("%s: no comment naming seed %d" % (name, seed))
    last = 1
    events = 0
    for number, line in enumerate(lines[1:], start=2):
        if line.startswith("#"):
            continue
        words = line.split(" ")
        form = words[1] if len(words) > 1 else ""
        match = LINE_FORMS.get(form, re.compile("^$")).match(line)
        if not match:
            fail("%s:%d: not an input line: %r" % (name, number, line))
            continue
        events += 1
        frame = int(match.group(1))
        if not last <= frame <= frames:
            fail("%s:%d: frame %d after frame %d or past %d" % (name, number, frame, last, frames))
        last = max(last, frame)
        if form == "key" and words[2] in QUIT:
            fail("%s:%d: the quit key: %r" % (name, number, line))
        if form in ("mouse", "motion"):
            x, y = int(words[-2]), int(words[-1])
            if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                fail("%s:%d: %d %d is outside the window" % (name, number, x, y))
        kinds.take(form, words)
    if events == 0:
        fail("%s: no input at all" % name)
    return frames


def play(course, path, frames, work):
    """Plays the game in the windowless door; returns its (shots, bursts)."""
    name = os.path.basename(path)
    digests = os.path.join(work, name + ".digests")
    sounds = os.path.join(work, name + ".sounds")
    result = subprocess.run(
        [course, "--frames", str(frames), "--input", path, "--digests", digests,
         "--sound-events", sounds],
        stderr=subprocess.PIPE, text=True,
    )
    if result.returncode != 0:
        fail("%s: the windowless door ended with status %d: %s"
             % (name, result.returncode, result.stderr.strip()))
        return 0, 0
    with open(digests) as file:
        played = [line.split(" ")[0] for line in file]
    if len(played) != frames or played[-1] != str(frames):
        fail("%s: played %d frames up to %s, not %d" % (name, len(played), played[-1:], frames))
    effects = []
    with open(sounds) as file:
        effects = [line.split(" ")[1] for line in file]
    return effects.count("shot"), effects.count("burst")


def main(generator, course, work):
    os.makedirs(work, exist_ok=True)
    first = generate(generator, SEED, os.path.join(work, "seed-a"))
    again = generate(generator, SEED, os.path.join(work, "seed-b"))
    other = generate(generator, OTHER_SEED, os.path.join(work, "other"))
    for a, b in zip(first, again):
        if not filecmp.cmp(a, b, shallow=False):
            fail("seed %d twice wrote two different %s" % (SEED, os.path.basename(a)))
    # Other games, not only other comments: by seed, and within one seed.
    for a, b in zip(first, other):
        if inputs(a) == inputs(b):
            fail("seeds %d and %d wrote the same %s" % (SEED, OTHER_SEED, os.path.basename(a)))
    if len({inputs(path) for path in first}) != len(first):
        fail("seed %d wrote the same game twice" % SEED)

    kinds = Kinds()
    total = {"frames": 0, "shots": 0, "bursts": 0}
    for path in first:
        frames = check_game(path, SEED, kinds)
        if frames is None:
            continue
        shots, bursts = play(course, path, frames, work)
        name = os.path.basename(path)
        print("%s: %d frames, %d shots, %d bursts" % (name, frames, shots, bursts))
        if shots < frames * SHOTS_PER_FRAME or bursts < frames * BURSTS_PER_FRAME:
            fail("%s: only %d shots and %d bursts in %d frames" % (name, shots, bursts, frames))
        total["frames"] += frames
        total["shots"] += shots
        total["bursts"] += bursts
    missing = EVERY_KIND - kinds.seen
    if missing:
        fail("no %s in %d games of seed %d" % (", ".join(sorted(missing)), COUNT, SEED))
    print("%d games: %d frames, %d shots, %d bursts" % (COUNT, total["frames"], total["shots"],
                                                        total["bursts"]))
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: random_games_test.py GENERATOR COURSE WORK_FOLDER")
    sys.exit(main(*sys.argv[1:]))
