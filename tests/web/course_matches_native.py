"""The browser plays the native game's course: replaying the repo's scripted games, the page's
picture of a frame matches the desktop capture tool's picture of the same frame, pixel for pixel
within a tolerance for the two software rasterizers (Mesa's llvmpipe under Xvfb, SwiftShader in
Chromium; Firefox and WebKit draw with Mesa's llvmpipe themselves, under Xvfb). The same comparison against the neighbouring frame must fail, so the tolerance is tight
enough to see an orb or the tunnel one step out of place.

The tolerance and how it was measured are in browser.py (PIXEL_TOLERANCE, ALLOWED_FRACTION).

usage: course_matches_native.py SITE_DIR SECONDS [ENGINE]  (run from the native build folder)
"""

import os
import tempfile

import browser as b

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

#        game             frame  what it shows
CASES = [("tunnel", 110),      # the tunnel alone, textured
         ("untextured", 900),  # plain lit colours, orbs on the way
         ("orbs", 900),        # orbs of both kinds streaming in, all 25 enemy slots in use
                               # (the 25th orb comes in frame 578, the 53rd by frame 900)
         ("burst", 196)]       # a shot has hit: the wedges fly apart


def test(site):
    b.check(os.access("spintunnel-capture", os.X_OK), "run from the native build folder")
    with tempfile.TemporaryDirectory() as folder, b.session(site) as (driver, base):
        for game, frame in CASES:
            game_input = os.path.join(SOURCE_DIR, "docs", "screenshots", f"{game}.txt")
            previous, native, _, _ = b.native_frame(game_input, frame, folder)
            web = b.stopped_picture(driver, base, f"games/{game}.txt", frame)
            b.compare_with_native(f"{game} frame {frame}", web, previous, native)
            b.check_no_console_errors(driver, game)


b.run(test)
