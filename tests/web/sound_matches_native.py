"""The page hears the native game's course: replaying the repo's scripted games and a desktop
recording, the list of effects spintunnel.soundEvents() gives is the list the desktop capture tool's
--sound-events writes for the same frames: the same effects at the same frames exactly, pan and gain
within 0.001. It is the course's own however the replay is watched: fast, muted, or jumped through.
A replay played aloud starts sounds; a jump is heard (its events are listed) but starts none until
it lands.

Chromium is started with --autoplay-policy=no-user-gesture-required, so the page's audio runs
from the start without a gesture, as it would after one. What starts is counted by wrapping
AudioBufferSourceNode.start, which every sound Emscripten's OpenAL plays goes through.

usage: sound_matches_native.py SITE_DIR SECONDS  (run from the native build folder)
"""

import os
import subprocess
import tempfile

import browser as b

TOLERANCE = 0.001      # pan and gain; the frame and the effect must be exact
SECONDS_PER_CASE = 300 # 900 frames at the 3 a second a loaded 2-core machine may give
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

COUNT_STARTS = """
window.spintunnelSoundStarts = 0;
const start = AudioBufferSourceNode.prototype.start;
AudioBufferSourceNode.prototype.start = function (...args) {
  window.spintunnelSoundStarts += 1;
  return start.apply(this, args);
};
"""

GAMES = os.path.join(SOURCE_DIR, "docs", "screenshots")
DESKTOP_GAME = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "desktop-game.txt")

# The recording (a scripted game the site serves under games/, or a desktop game the page is
# handed by its replay link), the frame to compare at, how it is watched, and the effects its
# course must hold there, so that two empty lists, or two missing a kind, cannot pass.
#     how: "speed N" replays at xN with ?fps=1000 (two steps an animation frame, times N while
#          the replay lasts), stopping at the frame with &frames=; "jump" steps straight to the
#          frame and pauses there; "&..." adds to the address.
CASES = [
    (os.path.join(GAMES, "burst.txt"), 260, "speed 1", {"shot", "burst", "green-arrival",
                                                        "red-arrival"}),
    (DESKTOP_GAME, 400, "speed 8", {"shot", "green-arrival", "red-arrival"}),
    (os.path.join(GAMES, "orbs.txt"), 900, "speed 1 &sound=off", {"green-arrival",
                                                                  "red-arrival"}),
    (DESKTOP_GAME, 330, "jump", {"shot"}),
]


def native_events(recording, frame, folder):
    path = os.path.join(folder, "native.events")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "./spintunnel-capture",
               "--frames", str(frame), "--input", recording, "--sound-events", path]
    try:
        subprocess.run(command, check=True, timeout=180, capture_output=True)
    except (subprocess.SubprocessError, OSError) as error:
        b.fail(f"the capture tool failed on {recording}: {error}")
    events = []
    with open(path) as lines:
        for line in lines:
            frame_text, effect, pan, gain = line.split()
            events.append([int(frame_text), effect, float(pan), float(gain)])
    return events


def address(page, base, recording, query, fragment):
    """The page replaying recording: a scripted game by ?input=, a desktop game by its link."""
    if os.path.dirname(recording) == GAMES:
        query = f"input=games/{os.path.basename(recording)}&{query}"
        return f"{base}index.html?{query}#{fragment}"
    with open(recording) as text:
        link = b.link_for(page, text.read())
    page_address, code = link.split("#", 1)
    return f"{page_address}?{query}#{code}&{fragment}"


def sounds(page):
    return page.evaluate("return [spintunnel.soundEvents(), window.spintunnelSoundStarts];")


def page_events(page, base, recording, frame, how):
    """The page's events and the sounds it started, once it has reached frame as asked."""
    extra = "".join(part for part in how.split() if part.startswith("&"))
    if how == "jump":
        b.open_fresh(page, address(page, base, recording, extra, f"jump={frame}"))
        b.wait_for(f"the jump to frame {frame}", lambda: b.game(page, "jumpedTo") == frame,
                   SECONDS_PER_CASE)
        b.check(b.game(page, "replay.paused()"), "the replay did not pause where it landed")
        return sounds(page)
    speed = int(how.split()[1])
    b.open_fresh(page, address(page, base, recording, "fps=1000" + extra,
                                            f"frames={frame}"))
    b.wait_for_state(page, "playing")
    page.evaluate(f"spintunnel.replay.setSpeed({speed});")
    b.wait_for_state(page, "stopped", SECONDS_PER_CASE)
    b.check(b.game(page, "frameCount()") == frame,
            f"stopped at frame {b.game(page, 'frameCount()')}, not {frame}")
    return sounds(page)


def heard_after_landing(page, what, heard):
    """Once the jump has landed, the replay played on from there is heard again."""
    page.evaluate("spintunnel.replay.setPaused(false);")
    b.wait_for(f"{what}: an event after the landing",
               lambda: len(b.game(page, "soundEvents()")) > heard, SECONDS_PER_CASE)
    b.wait_for(f"{what}: a sound started after the landing",
               lambda: page.evaluate("return window.spintunnelSoundStarts;") > 0, 30)


def compare(what, web, native):
    b.check(len(web) == len(native), f"{what}: the page heard {len(web)} events, the capture "
            f"tool {len(native)}; first differing: {first_difference(web, native)}")
    for ours, theirs in zip(web, native):
        b.check(ours[:2] == theirs[:2] and abs(ours[2] - theirs[2]) <= TOLERANCE and
                abs(ours[3] - theirs[3]) <= TOLERANCE,
                f"{what}: the page heard {ours}, the capture tool {theirs}")


def first_difference(web, native):
    for ours, theirs in zip(web, native):
        if ours[:2] != theirs[:2]:
            return f"page {ours}, capture tool {theirs}"
    return "one list goes on past the other"


def test(site):
    b.check(os.access("spintunnel-capture", os.X_OK), "run from the native build folder")
    flags = ["--autoplay-policy=no-user-gesture-required"]
    with tempfile.TemporaryDirectory() as folder, \
            b.session(site, COUNT_STARTS, extra_flags=flags) as (page, base):
        for recording, frame, how, effects in CASES:
            what = f"{os.path.basename(recording)} to frame {frame}, {how}"
            native = native_events(recording, frame, folder)
            heard_natively = {event[1] for event in native}
            b.check(effects <= heard_natively,
                    f"{what}: the capture tool heard only {sorted(heard_natively)}")
            web, starts = page_events(page, base, recording, frame, how)
            compare(what, web, native)
            print(f"{what}: the same {len(web)} events; {starts} sounds started")
            b.check(b.game(page, "soundOutput()") == "playing",
                    f"{what}: the page's sound is {b.game(page, 'soundOutput()')!r}")
            if how == "jump":
                b.check(starts == 0, f"{what}: the page started {starts} sounds in a jump")
                heard_after_landing(page, what, len(web))
            elif "sound=off" not in how:
                b.check(starts > 0, f"{what}: the page started no sound")
            b.check_no_console_errors(page, what)


b.run(test)
