"""The page's sound controls, in headless Chromium: the Sound button and the m key mute and unmute
(the button's aria-pressed, the shell's mute and OpenAL's listener gain all follow), the visitor's
choice is remembered across a reload while a replayed m is not kept, ?sound=off starts muted for
that visit alone, a hidden page is silent, and a phone's first tap starts the sound. A page whose
audio context cannot be made, or never starts after a gesture (as in Firefox with no sound server),
says so once and plays on, its events still listed.

usage: sound_controls.py SITE_DIR SECONDS
"""

import browser as b

AUTOPLAY = ["--autoplay-policy=no-user-gesture-required"]
# A replay that presses m twice, then leaves the page muted as its recorder left it.
b.EXTRA_FILES["/test/mute.txt"] = b"5 key m\n10 key m\n15 key m\n20 key space\n"

# What a browser with no output does, by the page's own account.
NO_CONTEXT = "window.AudioContext = function () { throw new Error('no audio device'); };"
# (Chromium would start it anyway at the first sound after a gesture: it is kept from running.)
NEVER_STARTS = """
AudioContext.prototype.resume = function () { return new Promise(() => {}); };
Object.defineProperty(AudioContext.prototype, 'state', {get: () => 'suspended'});
"""


def sound_state(page):
    return page.evaluate("""
        return {muted: spintunnel.soundMuted(), level: spintunnel.soundLevel(),
                pressed: document.getElementById('sound').getAttribute('aria-pressed'),
                output: spintunnel.soundOutput(),
                note: document.getElementById('sound-note').textContent};""")


def expect(page, what, muted, level):
    """The page's mute, its button and OpenAL's level agree, as the page reports them."""
    def settled():
        now = sound_state(page)
        return now if now["muted"] == muted and now["level"] == level else None

    now = b.wait_for(f"{what}: muted {muted} at level {level}", settled, 30)
    b.check(now["pressed"] == ("false" if muted else "true"),
            f"{what}: the Sound button's aria-pressed is {now['pressed']}")


def load_playing(page, address):
    page.load(address)
    b.wait_for_state(page, "playing")


def check_controls(site):
    with b.session(site, extra_flags=AUTOPLAY) as (page, base):
        load_playing(page, f"{base}index.html")
        first = sound_state(page)
        b.check(not first["muted"] and first["level"] > 0 and first["output"] == "playing",
                f"a first visit does not start with sound on: {first}")
        on = first["level"]

        page.click("#sound")
        expect(page, "the Sound button", True, 0)
        load_playing(page, f"{base}index.html")
        expect(page, "a reload after muting", True, 0)

        page.send_keys("#canvas", "m")
        expect(page, "m", False, on)
        b.check("key m" in b.game(page, "recording()"), "m did not take the game's input road")
        load_playing(page, f"{base}index.html")
        expect(page, "a reload after m", False, on)

        load_playing(page, f"{base}index.html?sound=off")
        expect(page, "?sound=off", True, 0)
        load_playing(page, f"{base}index.html")
        expect(page, "a visit after ?sound=off, which keeps nothing", False, on)

        # A hidden tab is silent without being muted.
        page.evaluate("""
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
            document.dispatchEvent(new Event('visibilitychange'));""")
        expect(page, "a hidden page", False, 0)
        page.evaluate("""
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => false});
            document.dispatchEvent(new Event('visibilitychange'));""")
        expect(page, "the page shown again", False, on)

        # The replay's three m's leave it muted; the visitor's own choice, unmuted, stays kept.
        page.load(f"{base}index.html?input=test/mute.txt")
        b.wait_for_frames(page, 16)
        expect(page, "a replay's m", True, 0)
        load_playing(page, f"{base}index.html")
        expect(page, "a reload after a replay's m", False, on)

        b.check_no_console_errors(page)


# How the audio fails, the browser's flags, and whether the page must be told before a gesture.
NO_OUTPUT_CASES = [
    ("no audio context", NO_CONTEXT, AUTOPLAY, True),
    ("an audio context that never starts", NEVER_STARTS, [], False),
]


def check_no_output(site):
    for what, script, flags, before_gesture in NO_OUTPUT_CASES:
        with b.session(site, script, extra_flags=flags) as (page, base):
            load_playing(page, f"{base}index.html")
            if not before_gesture:
                b.check(b.game(page, "soundOutput()") == "waiting",
                        f"{what}: the page gave up on sound before any gesture")
            page.click("#canvas")
            page.send_keys("#canvas", " ")
            b.wait_for(f"{what}: the page to say it has no sound",
                       lambda: b.game(page, "soundOutput()") == "none", 30)
            note = sound_state(page)["note"]
            b.check(note.lower().count("no sound output") == 1,
                    f"{what}: the page says {note!r}")
            frame = b.game(page, "frameCount()")
            b.wait_for_frames(page, frame + 30)
            b.wait_for(f"{what}: the shot listed",
                       lambda: any(event[1] == "shot" for event in b.game(page, "soundEvents()")))
            b.check_no_console_errors(page, what)
            print(f"{what}: plays on silently, saying {note!r}")


def check_first_tap(site):
    """On a phone, with the browser's autoplay policy as it comes, the first tap starts the sound
    (touch.js takes the touch, so no mouse event follows it)."""
    with b.session(site, phone=b.PHONE) as (page, base):
        load_playing(page, f"{base}index.html")
        b.check(b.game(page, "soundOutput()") == "waiting",
                f"the sound is {b.game(page, 'soundOutput()')!r} before any gesture")
        x, y = page.evaluate("""
            const box = document.getElementById('canvas').getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""")
        page.execute_cdp_cmd("Input.dispatchTouchEvent",
                             {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        page.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        b.wait_for("the sound to start after a tap",
                   lambda: b.game(page, "soundOutput()") == "playing", 30)
        b.check_no_console_errors(page, "a tap")


def test(site):
    check_controls(site)
    check_no_output(site)
    check_first_tap(site)


b.run(test)
