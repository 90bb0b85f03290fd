"""What the page says when something goes wrong, in every engine. Each case changes the browser
itself before the page's scripts run (the test server puts the case's script first in the page), so
the page's real path runs:

- shaders the browser's WebGL will not compile, or will not link: the game stops before its first
  frame, the status line says so plainly (as it does for a browser without WebGL), never "Playing";
- a click on Sound while the page is still loading (its replay file held back) is the choice the
  game starts with, as the button shows it;
- "Copy replay link" with the clipboard refused, with no clipboard at all, and with no
  CompressionStream: the note says why, and the link is shown to be copied by hand (uncompressed,
  but a link that plays, without CompressionStream).

usage: page_says_why.py SITE_DIR SECONDS [chromium|firefox|webkit]
"""

import browser as b

BROWSER_FRAMES = 30  # animation frames the page must sit through without a game frame

CANNOT_DRAW = ("This browser's WebGL could not prepare the game's drawing (it did not take the "
               "game's shaders), so the game cannot start. Updating the browser or its graphics "
               "driver, or turning hardware acceleration on or off in the browser's settings, may "
               "help; or try another browser.")

# Real GLSL that WebGL refuses, put into the game's own shaders as they are handed over.
SOURCE_CHANGE = """
const shaderSource = WebGLRenderingContext.prototype.shaderSource;
WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
  shaderSource.call(this, shader, (%s)(source));
};
"""
# A statement no GLSL has, in whichever shader comes first.
NOT_GLSL = SOURCE_CHANGE % "(source) => source + '\\nthis is not GLSL;\\n'"
# Each shader compiles, but the fragment shader reads a varying the vertex shader never writes.
UNLINKED = SOURCE_CHANGE % """(source) => source.includes('gl_FragColor')
    ? source.replace('void main() {', 'varying vec3 v_nowhere;\\nvoid main() {')
        .replace('gl_FragColor = colour;', 'gl_FragColor = colour + vec4(v_nowhere, 0.0);')
    : source"""

SHADER_CASES = [
    ("a shader that does not compile", NOT_GLSL),
    ("shaders that do not link", UNLINKED),
]


def check_shaders(site):
    for what, script in SHADER_CASES:
        with b.session(site, script) as (page, base):
            page.load(f"{base}index.html")
            b.wait_for(f"{what}: the page to fail or play",
                       lambda: b.state(page) in ("failed", "playing"), 120)
            b.check(b.state(page) == "failed" and b.status_line(page) == CANNOT_DRAW,
                    f"{what}: the page is {b.state(page)!r}, saying {b.status_line(page)!r}")
            # The browser draws animation frames in which a started game would have stepped.
            b.wait_for_browser_frames(page, BROWSER_FRAMES)
            ran = page.evaluate("return [spintunnel.animationFrames, spintunnel.loopFrames, "
                                "spintunnel.frameCount(), spintunnel.state];")
            b.check(ran == [0, 0, 0, "failed"], f"{what}: the game ran: animation frames, "
                    f"frames drawn, frame count, state = {ran}")
            b.check("Playing" not in b.status_line(page), f"{what}: the page says it plays")
            b.check_no_console_errors(page, what)
            print(f"{what}: {b.status_line(page)[:60]}...")


# The replay file stays on its way until the test lets it go, so the page is still loading while
# the runtime is ready; the game starts once the file arrives.
b.EXTRA_FILES["/test/held.txt"] = b"1 key c\n"
HOLD_INPUT = """
const fetchForReal = window.fetch;
let letGo;
const arrived = new Promise((resolve) => { letGo = resolve; });
window.spintunnelLetInputGo = () => letGo();
window.fetch = (resource, ...rest) => String(resource).includes('test/held.txt')
    ? arrived.then(() => fetchForReal(resource, ...rest))
    : fetchForReal(resource, ...rest);
"""


def check_sound_click_while_loading(site):
    with b.session(site, HOLD_INPUT) as (page, base):
        page.load(f"{base}index.html?input=test/held.txt")
        # The runtime is loaded (the replay controls answer) while the file is still held.
        b.wait_for("the runtime loaded", lambda: page.evaluate(
            "try { return spintunnel.replay.speed() >= 1; } catch { return false; }"), 120)
        b.check(b.state(page) == "loading", f"the game is {b.state(page)!r} before its file came")
        b.check(not b.game(page, "soundMuted()"), "a fresh visit starts muted")
        page.click("#sound")
        b.check(b.game(page, "soundMuted()"), "the Sound button did not mute while loading")
        page.evaluate("window.spintunnelLetInputGo();")
        b.wait_for_state(page, "playing")
        b.wait_for("the replay's end", lambda: not b.game(page, "replay.running()"))
        # The game's own mute, whatever the page shows: m turns it over, and the game says which
        # way. Muted at the start, m unmutes.
        page.send_keys("#canvas", "m")
        b.wait_for("m to reach the game", lambda: "key m" in b.game(page, "recording()"), 60)
        b.wait_for("the game to say m unmuted it, having started muted as the button said",
                   lambda: page.evaluate("return document.getElementById('sound')"
                                         ".getAttribute('aria-pressed') === 'true';"), 30)
        b.check(not b.game(page, "soundMuted()"), "m left the sound muted: the game had started "
                "with its sound on, though the button said off")
        b.check_no_console_errors(page, "a Sound click while loading")
        print("a Sound click while loading: the game starts muted, as the button said")


# The clipboard as each case has it, before the page's scripts run.
def clipboard(value):
    return ("Object.defineProperty(Navigator.prototype, 'clipboard', "
            f"{{configurable: true, get: () => ({value})}});")


COPIES = "{writeText: (text) => { window.spintunnelCopied = text; return Promise.resolve(); }}"
REFUSES = ("{writeText: () => Promise.reject("
           "new DOMException('Write permission denied.', 'NotAllowedError'))}")
# What case, the browser as it has it, what the note must say, and whether the link is copied.
COPY_CASES = [
    ("the clipboard refused", clipboard(REFUSES),
     ["The browser would not let the page copy (Write permission denied.): select the link below "
      "and copy it, "], False),
    ("no clipboard", clipboard("undefined"),
     ["The browser would not let the page copy (it gives this page no clipboard): select the link "
      "below and copy it, "], False),
    ("no CompressionStream", "delete window.CompressionStream;" + clipboard(COPIES),
     ["Copied: ", ", uncompressed: this browser has no CompressionStream"], True),
]

# The recording the shown link carries, inflated with the browser's own DecompressionStream.
LINK_RECORDING = """
const code = new URL(document.getElementById('replay-link').value).hash.slice('#replay='.length);
const bytes = Uint8Array.from(atob(code.replace(/-/g, '+').replace(/_/g, '/')
    + '==='.slice((code.length + 3) % 4)), (c) => c.charCodeAt(0));
const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
return [await new Response(stream).text(), spintunnel.recording()];
"""


def check_copy_link(site):
    for what, script, said, copies in COPY_CASES:
        with b.session(site, script) as (page, base):
            page.load(f"{base}index.html")
            b.wait_for_state(page, "playing")
            page.send_keys("#canvas", "z")
            b.wait_for("the key recorded", lambda: "key z" in b.game(page, "recording()"), 60)
            page.click("#copy-link")
            note = b.wait_for(f"{what}: the note", lambda: page.evaluate(
                "return document.getElementById('keep-note').textContent;"), 60)
            shown = page.evaluate("""
                const field = document.getElementById('replay-link');
                return {hidden: field.hidden, value: field.value,
                        selected: field.selectionEnd - field.selectionStart};""")
            b.check(not shown["hidden"] and "#replay=" in shown["value"],
                    f"{what}: no link shown to copy by hand: {shown}")
            b.check(shown["selected"] == len(shown["value"]),
                    f"{what}: the link is not selected for copying: {shown}")
            length = f"{len(shown['value']):,} characters"
            b.check(note.startswith(said[0]) and length in note and all(s in note for s in said),
                    f"{what}: the note says {note!r}")
            carried, recording = page.evaluate(LINK_RECORDING)
            b.check("key z" in carried and recording.startswith(carried),
                    f"{what}: the link does not carry the recording: {carried!r}")
            copied = page.evaluate("return window.spintunnelCopied || null;")
            b.check(copied == (shown["value"] if copies else None), f"{what}: copied {copied!r}")
            b.check_no_console_errors(page, what)
            print(f"{what}: {note}")


def test(site):
    check_shaders(site)
    check_sound_click_while_loading(site)
    check_copy_link(site)


b.run(test)
