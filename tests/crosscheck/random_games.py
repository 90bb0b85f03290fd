#!/usr/bin/env python3
"""Writes random games: input files that play like a player at the keyboard and the mouse.

    random_games.py --seed S --count N --out DIR [--min-frames 3600] [--max-frames 20000]

writes DIR/game-0001.txt ... game-NNNN.txt. Each starts with a comment `# frames F`, how many
frames to play it for, and a comment naming the seed; then input lines in frame order, from frame
1 up and never past F, in the form the game reads and records (src/shell/InputEvent.h).

A game is a run of episodes, as a player's game is: steady fire and quick bursts, by key and by
button; spins by key and by arrow both ways, held (the keyboard's repeat sends the press again)
or tapped, stopped, reversed or left running; long drags with any button along a path at slow to
fast speeds, and the mouse moved with no button; texturing switched off and on; the mute key;
and keys, special keys and buttons the game does nothing with. The quit key never comes.

Game K of seed S is the same whatever the count, and byte for byte the same on every machine and
Python 3: it draws only from its own random.Random, seeded by a string, and reckons positions in
whole numbers, so no floating-point library call can round differently anywhere.
"""

import argparse
import os
import sys
from random import Random

WIDTH = 640  # the game's window (Game::kWindowWidth, kWindowHeight)
HEIGHT = 480

LEFT_ARROW, UP_ARROW, RIGHT_ARROW, DOWN_ARROW = 0x64, 0x65, 0x66, 0x67
SPECIAL_NAMES = {LEFT_ARROW: "left", UP_ARROW: "up", RIGHT_ARROW: "right", DOWN_ARROW: "down"}
BUTTON_NAMES = {0: "left", 1: "middle", 2: "right"}

# Keys the game or the sound acts on; the ignored keys are chosen from everything else.
QUIT_KEYS = {ord("q"), ord("Q")}  # never in a game; 'Q' too, so no reader can mistake it
USED_KEYS = {ord(" "), ord("c"), ord("m"), ord("t"), ord("x"), ord("z")} | QUIT_KEYS
IGNORED_PRINTABLE = [
    code for code in range(0x21, 0x7F) if code not in USED_KEYS and code != ord("#")
]
# Control codes and bytes above ASCII, and '#', which a line can only hold in hex.
IGNORED_HEX = [code for code in range(0x00, 0x100) if code < 0x20 or code >= 0x7F] + [ord("#")]
# Function keys, the keys beside the arrows, the modifiers, the up arrow: all special keys the game
# has no use for.
IGNORED_SPECIAL = list(range(1, 13)) + [UP_ARROW, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x70, 0x72, 0x74]
SPIN_KEYS = {  # key press -> direction; the arrows spin as the letters do
    ("key", ord("z")): +1,
    ("special", LEFT_ARROW): +1,
    ("key", ord("x")): -1,
    ("special", RIGHT_ARROW): -1,
}


def key_word(code):
    if code == 0x20:
        return "space"
    if 0x20 < code < 0x7F and code != ord("#"):
        return chr(code)
    return "0x%02x" % code


class GameBuilder:
    """Collects one game's events, in the order the player makes them."""

    def __init__(self, rng, frames):
        self.rng = rng
        self.frames = frames
        self.events = []  # (frame, line without the frame)
        self.mouse_x = rng.randrange(WIDTH)
        self.mouse_y = rng.randrange(HEIGHT)
        self.last_fire = 0

    def add(self, frame, text):
        # An episode may run past the end of the game; the player simply stops there.
        if 1 <= frame <= self.frames:
            self.events.append((frame, text))

    def key(self, frame, code):
        assert code not in QUIT_KEYS
        self.add(frame, "key " + key_word(code))
        if code == ord(" "):
            self.last_fire = max(self.last_fire, frame)

    def special(self, frame, code):
        self.add(frame, "special " + SPECIAL_NAMES.get(code, str(code)))

    def button(self, frame, button, down, x, y):
        name = BUTTON_NAMES.get(button, str(button))
        self.add(frame, "mouse %s %s %d %d" % (name, "down" if down else "up", x, y))
        self.mouse_x, self.mouse_y = x, y
        if button == 0 and down:
            self.last_fire = max(self.last_fire, frame)

    def motion(self, frame, x, y):
        self.add(frame, "motion %d %d" % (x, y))
        self.mouse_x, self.mouse_y = x, y

    def lines(self):
        # Episodes may overlap (fire while spinning): sort by frame, keeping each frame's own order.
        self.events.sort(key=lambda event: event[0])
        return ["%d %s" % event for event in self.events]


# --- episodes: each starts at frame t and returns the frame it ends on ---


def fire_steady(game, t):
    """Fire at a steady beat, by the space bar or by clicking the left button."""
    rng = game.rng
    period = rng.randint(2, 15)
    end = t + rng.randint(60, 900)
    by_button = rng.random() < 0.3
    while t < end:
        if by_button:
            game.button(t, 0, True, game.mouse_x, game.mouse_y)
            up = t + rng.randint(1, min(4, period - 1))
            game.button(up, 0, False, game.mouse_x, game.mouse_y)
        else:
            game.key(t, ord(" "))
        t += period
    return t


def fire_burst(game, t):
    """A quick burst: several shots a frame or two apart, now and then two in one frame."""
    rng = game.rng
    for _ in range(rng.randint(3, 20)):
        game.key(t, ord(" "))
        t += rng.choice((0, 1, 1, 2, 2, 3))
    return t


def spin_key(game, t):
    """Spin one way by key or arrow; held keys repeat. Stopped, reversed or left running."""
    rng = game.rng
    kind, code = rng.choice(list(SPIN_KEYS))
    direction = SPIN_KEYS[(kind, code)]
    press = game.key if kind == "key" else game.special
    length = rng.randint(20, 500)
    press(t, code)
    if rng.random() < 0.5:  # held down: the keyboard repeats the press after a moment
        every = rng.randint(2, 3)
        for frame in range(t + rng.randint(15, 30), t + length, every):
            press(frame, code)
    if rng.random() < 0.4:  # and firing as the world turns
        period = rng.randint(3, 12)
        for frame in range(t + rng.randint(1, 10), t + length, period):
            game.key(frame, ord(" "))
    t += length
    ending = rng.random()
    if ending < 0.6:
        stop(game, t)
    elif ending < 0.8:
        kind, code = rng.choice([k for k, d in SPIN_KEYS.items() if d == -direction])
        (game.key if kind == "key" else game.special)(t, code)
        t += rng.randint(20, 300)
        stop(game, t)
    return t


def stop(game, t):
    if game.rng.random() < 0.5:
        game.key(t, ord("c"))
    else:
        game.special(t, DOWN_ARROW)
    return t


def path(game, t, x, y):
    """Moves the mouse from where it is through one to four points at a speed of its own per leg,
    a motion event a frame (none when it did not move a whole pixel, several when it is fast), now
    and then resting. Returns the frame it ends on."""
    rng = game.rng
    horizontal = rng.random() < 0.6  # turning the world needs only x; players drag sideways
    for _ in range(rng.randint(1, 4)):
        to_x = rng.randrange(WIDTH)
        to_y = (
            min(HEIGHT - 1, max(0, y + rng.randint(-30, 30)))
            if horizontal
            else rng.randrange(HEIGHT)
        )
        # Tenths of a pixel per frame: from a crawl to a fling across the window in a few frames.
        speed = rng.choice(((5, 30), (30, 120), (120, 600)))
        tenths = rng.randint(*speed)
        distance = max(abs(to_x - x), abs(to_y - y))
        steps = max(1, (distance * 10 + tenths - 1) // tenths)
        per_frame = rng.choice((1, 1, 1, 2, 3))
        last = (x, y)
        for i in range(1, steps + 1):
            point = (x + (to_x - x) * i // steps, y + (to_y - y) * i // steps)
            if point != last:
                game.motion(t, *point)
                last = point
            if i % per_frame == 0:
                t += 1
        x, y = to_x, to_y
        if rng.random() < 0.3:
            t += rng.randint(5, 60)
    return t


def drag(game, t):
    """Press a button, drag it along a path, let go where it ended."""
    rng = game.rng
    button = rng.choice((0, 0, 0, 2, 2, 1))
    if rng.random() < 0.3:  # the pointer comes in from elsewhere first
        game.motion(t, rng.randrange(WIDTH), rng.randrange(HEIGHT))
        t += rng.randint(1, 20)
    game.button(t, button, True, game.mouse_x, game.mouse_y)
    t = path(game, t + rng.randint(0, 3), game.mouse_x, game.mouse_y)
    game.button(t, button, False, game.mouse_x, game.mouse_y)
    return t


def hover(game, t):
    """The mouse moved with no button down."""
    return path(game, t, game.mouse_x, game.mouse_y)


def toggle(game, t, key, again):
    """A key that switches something, pressed, and with the odds `again` pressed back a while
    later."""
    game.key(t, ord(key))
    if game.rng.random() < again:
        t += game.rng.randint(1, 600)
        game.key(t, ord(key))
    return t


def texture(game, t):
    """Texturing off, and often back on a while later."""
    return toggle(game, t, "t", 0.6)


def mute(game, t):
    """The mute key: the sound's, which the game itself ignores."""
    return toggle(game, t, "m", 0.5)


def ignored(game, t):
    """Keys, special keys and buttons the game does nothing with (a button sets where the mouse
    is, so a wheel click keeps to where the mouse already is)."""
    rng = game.rng
    for _ in range(rng.randint(1, 4)):
        which = rng.random()
        if which < 0.4:
            game.key(t, rng.choice(IGNORED_PRINTABLE))
        elif which < 0.65:
            game.key(t, rng.choice(IGNORED_HEX))
        elif which < 0.9:
            game.special(t, rng.choice(IGNORED_SPECIAL))
        else:  # the wheel: buttons 3 and 4, pressed and let go at once
            wheel = rng.choice((3, 4))
            game.button(t, wheel, True, game.mouse_x, game.mouse_y)
            game.button(t, wheel, False, game.mouse_x, game.mouse_y)
        t += rng.randint(0, 30)
    return t


def idle(game, t):
    """Just watching."""
    return t + game.rng.randint(30, 300)


EPISODES = (  # (weight, episode)
    (14, fire_steady),
    (10, fire_burst),
    (12, spin_key),
    (4, stop),
    (12, drag),
    (6, hover),
    (3, texture),
    (2, mute),
    (5, ignored),
    (4, idle),
)
TOTAL_WEIGHT = sum(weight for weight, _ in EPISODES)
FIRING_GAP = 1200  # frames


def pick_episode(rng):
    draw = rng.randrange(TOTAL_WEIGHT)
    for weight, episode in EPISODES:
        if draw < weight:
            return episode
        draw -= weight
    raise AssertionError("weights")


def make_game(seed, index, min_frames, max_frames):
    rng = Random("spintunnel random game %d %d" % (seed, index))
    frames = rng.randint(min_frames, max_frames)
    game = GameBuilder(rng, frames)
    t = rng.randint(1, 120)
    while t <= frames:
        # Nobody plays long without firing: after a quiet spell the player starts again.
        quiet = t - game.last_fire > FIRING_GAP
        episode = fire_steady if quiet else pick_episode(rng)
        t = episode(game, t) + rng.randint(1, 90)
    header = [
        "# frames %d" % frames,
        "# random game %d of seed %d (tests/crosscheck/random_games.py)" % (index, seed),
    ]
    return "\n".join(header + game.lines()) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--out", required=True, help="folder for game-0001.txt ...")
    parser.add_argument("--min-frames", type=int, default=3600)
    parser.add_argument("--max-frames", type=int, default=20000)
    args = parser.parse_args(argv)
    if args.count < 0:
        parser.error("--count must be 0 or more")
    if not 1 <= args.min_frames <= args.max_frames:
        parser.error("need 1 <= --min-frames <= --max-frames")
    os.makedirs(args.out, exist_ok=True)
    for index in range(1, args.count + 1):
        text = make_game(args.seed, index, args.min_frames, args.max_frames)
        path_name = os.path.join(args.out, "game-%04d.txt" % index)
        try:
            with open(path_name, "w", encoding="ascii", newline="\n") as out:
                out.write(text)
        except OSError as error:
            sys.exit("random_games.py: cannot write %s: %s" % (path_name, error.strerror))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
