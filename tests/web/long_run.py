"""A long game does not grow the page: spintunnel.frameWork and frameStart keep the last 3,600
frames' figures, indexed from spintunnel.firstListedFrame, and the sound's events list its last
3,600 events and counts the ones before. A replay of 7,000 frames with a shot every other frame is
jumped through, then played on: the lists stop at 3,600, hold the latest, and keep moving.

The browser's WebGL draws nothing here (the test makes its draw calls do nothing before the page
loads), so the game's 7,000 steps take seconds instead of the minutes a software rasterizer needs;
everything else, the steps, the sound and the page, runs as ever.

usage: long_run.py SITE_DIR SECONDS
"""

import browser as b

KEPT = 3600
LAST_FRAME = 7100
JUMP_TO = 7000
# A shot every other frame: some 4,000 sound events by frame 7,000.
COURSE = "".join(f"{frame} key space\n" for frame in range(10, LAST_FRAME + 1, 2))
NO_DRAWING = """
WebGLRenderingContext.prototype.drawElements = function () {};
WebGLRenderingContext.prototype.drawArrays = function () {};
"""

LISTS = """
return {frame: spintunnel.frameCount(), first: spintunnel.firstListedFrame,
        work: spintunnel.frameWork.length, start: spintunnel.frameStart.length,
        lastWork: spintunnel.frameWork[spintunnel.frameWork.length - 1],
        lastStart: spintunnel.frameStart[spintunnel.frameStart.length - 1],
        events: spintunnel.soundEvents(), dropped: spintunnel.soundEventsDropped()};
"""


def lists(page):
    now = page.evaluate(LISTS)
    frames = [event[0] for event in now["events"]]
    now["eventFrames"] = (frames[0], frames[-1]) if frames else None
    b.check(frames == sorted(frames), "the sound's events are out of order")
    del now["events"]
    now["eventCount"] = len(frames)
    return now


def check_capped(what, now):
    b.check(now["work"] == KEPT and now["start"] == KEPT,
            f"{what}: the frame lists hold {now['work']} and {now['start']}, not {KEPT}: {now}")
    b.check(now["first"] == now["frame"] - (KEPT - 1),
            f"{what}: the lists do not end at the frame drawn last: {now}")
    b.check(isinstance(now["lastWork"], (int, float)) and now["lastWork"] >= 0
            and isinstance(now["lastStart"], (int, float)) and now["lastStart"] > 0,
            f"{what}: the last frame has no figures: {now}")
    b.check(now["eventCount"] == KEPT and now["dropped"] > 0,
            f"{what}: the sound's events: {now['eventCount']} listed, {now['dropped']} dropped")
    b.check(now["eventFrames"][1] <= now["frame"] and now["eventFrames"][1] > now["frame"] - 60,
            f"{what}: the events listed are not the latest: frames {now['eventFrames']} at frame "
            f"{now['frame']}")


def test(site):
    with b.session(site, NO_DRAWING) as (page, base):
        page.load(f"{base}index.html")
        b.wait_for_state(page, "playing")
        link = b.link_for(page, COURSE)
        b.open_fresh(page, f"{link}&jump={JUMP_TO}")
        b.wait_for(f"the jump to frame {JUMP_TO}", lambda: b.game(page, "jumpedTo") == JUMP_TO,
                   400)
        jumped = lists(page)
        check_capped("after the jump", jumped)

        page.evaluate("spintunnel.replay.setPaused(false);")
        b.wait_for_frames(page, JUMP_TO + 30)
        page.evaluate("spintunnel.replay.setPaused(true);")
        played = lists(page)
        check_capped("played on", played)
        b.check(played["first"] > jumped["first"] and played["dropped"] > jumped["dropped"],
                f"the lists did not move on: {jumped} then {played}")
        b.check_no_console_errors(page)
        print(f"frame {played['frame']}: frames listed from {played['first']}, "
              f"{played['eventCount']} sound events listed after {played['dropped']} dropped")


b.run(test)
