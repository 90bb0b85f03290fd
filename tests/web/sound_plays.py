"""The page plays with its sound on and with it off, in every engine, whatever audio output the
machine has: sounds asked for before any gesture are held back without a fuss and without a
repeating timer working the page's main thread for the output that cannot play, and after the
player's first click the game goes on drawing frames, the shot it fires is
heard (listed in spintunnel.soundEvents()), the page settles on playing its sound or on saying
once that it has no output (Firefox and WebKitGTK with no sound server), and nothing is left
uncaught. WebKitGTK plays Web Audio through GStreamer, whose missing audio sink has crashed its web
process elsewhere: the frames going on show it did not here.

usage: sound_plays.py SITE_DIR SECONDS [ENGINE]
"""

import browser as b

FRAMES_AFTER = 30  # frames the game must go on drawing once its sound has settled
FRAMES_WAITING = 30  # frames the page must run with no repeating timer before any gesture

# Counts the runs of every repeating timer the page starts, its runtime's included.
PAGE_SCRIPT = """
window.repeatingTimerRuns = 0;
const browserSetInterval = window.setInterval;
window.setInterval = (callback, ...rest) => browserSetInterval.call(window,
    typeof callback !== 'function' ? callback : (...args) => {
      window.repeatingTimerRuns += 1;
      return callback(...args);
    }, ...rest);
"""

# The address's options, and whether the page starts muted.
CASES = [("", False), ("?sound=off", True)]


def test(site):
    with b.session(site, PAGE_SCRIPT) as (page, base):
        for options, muted in CASES:
            what = f"index.html{options}"
            page.load(f"{base}index.html{options}")
            b.wait_for_state(page, "playing")
            b.check(b.game(page, "soundMuted()") == muted,
                    f"{what}: muted is {b.game(page, 'soundMuted()')}, not {muted}")
            # Sounds asked for before any gesture, while the browser holds the audio back: the
            # first orb's arrival.
            b.wait_for(f"{what}: an arrival before any gesture",
                       lambda: b.game(page, "soundEvents()"))
            b.check(b.game(page, "soundOutput()") != "none",
                    f"{what}: the page gave up on sound before any gesture")
            b.wait_for_frames(page, b.game(page, "frameCount()") + FRAMES_WAITING)
            runs = page.evaluate("return window.repeatingTimerRuns;")
            b.check(runs == 0, f"{what}: a repeating timer ran {runs} times before any gesture")
            # The first gesture lets the sound start; the left button fires.
            page.click("#canvas")
            b.wait_for(f"{what}: the shot listed", lambda: any(
                event[1] == "shot" for event in b.game(page, "soundEvents()")))
            output = b.wait_for(f"{what}: the sound to start or the page to say it cannot",
                                lambda: b.game(page, "soundOutput()") != "waiting" and
                                b.game(page, "soundOutput()"), 30)
            note = page.evaluate("return document.getElementById('sound-note').textContent;")
            b.check((output == "none") == ("no sound output" in note.lower()),
                    f"{what}: the sound is {output!r} and the page says {note!r}")
            frame = b.game(page, "frameCount()")
            b.wait_for_frames(page, frame + FRAMES_AFTER)
            b.check(b.state(page) == "playing", f"{what}: the page is {b.state(page)}")
            b.check_no_console_errors(page, what)
            print(f"{b.engine} {what}: plays on; sound {output}{', ' + repr(note) if note else ''}")


b.run(test)
