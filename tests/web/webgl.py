"""WebGL trouble. In a Chromium without WebGL the status line says plainly that this browser
cannot draw with WebGL and what to try, no frame is attempted and the console has no error. When
a running game loses its WebGL context, it stops with a message and a button that starts a new
game."""

import browser as b

BROWSER_FRAMES = 30  # animation frames the page must sit through without a game frame

NO_WEBGL = ("This browser cannot draw with WebGL, which the game needs. Turn on hardware "
            "acceleration in the browser's settings (or WebGL, if it was turned off), or try "
            "another browser.")
LOST = ("The game lost its WebGL drawing context (the graphics driver was reset, or the browser "
        "needed it back) and has stopped.")


def test(site):
    with b.session(site, extra_flags=["--disable-webgl", "--disable-3d-apis"]) as (driver, base):
        driver.get(base)
        b.wait_for_state(driver, "failed", 60)
        b.check(b.status_line(driver) == NO_WEBGL, f"status line: {b.status_line(driver)!r}")
        # The browser draws animation frames in which a game that had started would have stepped:
        # none did, and the game never ran its first frame.
        b.wait_for_browser_frames(driver, BROWSER_FRAMES)
        b.check(b.game(driver, "animationFrames") == 0 and b.game(driver, "loopFrames") == 0
                and b.game(driver, "frameCount()") == 0,
                f"the game's main loop ran without WebGL: {b.game(driver, 'animationFrames')} "
                f"animation frames, frame {b.game(driver, 'frameCount()')}")
        b.check_no_console_errors(driver, "without WebGL")

    with b.session(site) as (driver, base):
        driver.get(base)
        b.wait_for_state(driver, "playing")
        b.wait_for_frames(driver, 5)
        driver.execute_script(
            "document.getElementById('canvas').getContext('webgl')"
            ".getExtension('WEBGL_lose_context').loseContext();")
        b.wait_for_state(driver, "lost", 30)
        b.check(b.status_line(driver) == LOST, f"status line: {b.status_line(driver)!r}")
        again = driver.find_element("id", "again")
        b.check(again.is_displayed() and again.text == "Start again",
                f"the button after a lost context: {again.text!r}")
        frame = b.game(driver, "frameCount()")
        b.wait_for_browser_frames(driver, BROWSER_FRAMES)
        b.check(b.game(driver, "frameCount()") == frame, "frames still run without a context")
        b.check_no_console_errors(driver, "after losing the context")
        again.click()
        b.wait_for_state(driver, "playing")
        b.wait_for_frames(driver, 5)


b.run(test)
