"""A recording's checkpoints in the page. An old link, with no checkpoints, plays the events it
holds, and the page's recording of it carries a checkpoint every 600 frames. A link with those
checkpoints plays the same frames as the old one, records the same text again, and its replay bar
says nothing; with one input moved by a frame, the bar shows in the words every door uses where the
replay left its course. A minute of steady play makes a link at most 15 % longer with its
checkpoints (here the windowless course tool's, as the native game reaches them) than without.

usage: replay_course.py SITE_DIR SECONDS  (run from the native build folder)
"""

import os
import subprocess
import tempfile

import browser as b

STEADY = os.path.join(b.TESTS_DIR, "..", "capture", "inputs", "steady_minute.txt")
HEADER = "# spintunnel input recording: FRAME EVENT, replay with spintunnel-capture\n"
STOP = 1200          # two checkpoints: 600 and 1200
MINUTE = 3600
WATCHED_TO = 700     # a jump there shows the bar past the first checkpoint
MOST_GROWTH = 1.15


def native_checkpoints(input_path, frames, folder):
    """The checkpoints the native game reaches, {frame: 8 hex digits}, from the course tool."""
    course = os.path.abspath("spintunnel-course")
    b.check(os.access(course, os.X_OK), "run from the native build folder")
    digests = os.path.join(folder, "digests.txt")
    try:
        subprocess.run([course, "--frames", str(frames), "--input", input_path,
                        "--digests", digests], check=True, timeout=120, capture_output=True)
    except (subprocess.SubprocessError, OSError) as error:
        b.fail(f"the course tool failed on {input_path}: {error}")
    found = {}
    with open(digests, encoding="utf-8") as file:
        for line in file:
            frame, digest = line.split()
            if int(frame) % 600 == 0:
                whole = int(digest, 16)
                found[int(frame)] = f"{(whole >> 32) ^ (whole & 0xffffffff):08x}"
    return found


def checkpoints_in(text):
    return {int(words[0]): words[2] for words in (line.split() for line in text.splitlines())
            if len(words) == 3 and words[1] == "check"}


def events_in(text):
    return [line for line in text.splitlines()
            if line.strip() and not line.startswith("#") and " check " not in line]


def watched(driver, link):
    """Opens link at the jump, and returns the replay bar's words about the course and the frame
    the game reports."""
    b.open_fresh(driver, f"{link}&jump={WATCHED_TO}")
    b.wait_for(f"the jump to frame {WATCHED_TO}",
               lambda: b.game(driver, "jumpedTo") == WATCHED_TO, 180)
    b.check(driver.find_element("id", "watch").is_displayed(), "no replay bar at the jump")
    return (driver.find_element("id", "replay-course").text,
            b.game(driver, "replay.leftCourseAt()"))


def test(site):
    with open(STEADY, encoding="utf-8") as file:
        old = file.read()
    with tempfile.TemporaryDirectory() as folder, b.session(site) as (driver, base):
        driver.get(base)
        b.wait_for_state(driver, "playing")
        old_link = b.link_for(driver, old)

        # An old link plays as before: its recording gains the native game's checkpoints.
        old_picture, old_frames, old_angle = b.stopped_link_frame(driver, old_link, STOP)
        recorded = b.game(driver, "recording()")
        # The page's game is the native game to the last bit, so its checkpoints are the same.
        marks = checkpoints_in(recorded)
        native = native_checkpoints(STEADY, STOP, folder)
        b.check(sorted(marks) == [600, 1200] and marks == native,
                f"the page's recording has the checkpoints {marks}, the native game {native}")
        b.check(events_in(recorded) == [line for line in events_in(old)
                                        if int(line.split()[0]) <= STOP],
                "the page's recording of an old link holds other events than it played")
        b.check(b.game(driver, "replay.leftCourseAt()") == 0, "an old link was told of a course")

        # The recording with its checkpoints plays the same frames, and keeps its course.
        link = b.link_for(driver, recorded)
        picture, frames, angle = b.stopped_link_frame(driver, link, STOP)
        b.check(frames == old_frames == STOP and angle == old_angle,
                f"with checkpoints: frame {frames}, spin {angle}; without: {old_frames}, "
                f"{old_angle}")
        b.check(picture.tobytes() == old_picture.tobytes(),
                f"frame {STOP} differs with the recording's checkpoints")
        b.check(b.game(driver, "recording()") == recorded,
                "the replay of a recording with checkpoints recorded another text")
        words, left_at = watched(driver, link)
        b.check(words == "" and left_at == 0, f"a kept course, and the bar says {words!r}")

        # One spin, before the first checkpoint, a frame late: the bar names that checkpoint.
        lines = recorded.splitlines(keepends=True)
        moved_at = next(index for index, line in enumerate(lines)
                        if line.split()[1:] in (["key", "z"], ["key", "x"]))
        frame, rest = lines[moved_at].split(" ", 1)
        lines[moved_at] = f"{int(frame) + 1} {rest}"
        b.check(int(frame) + 1 < 600, f"the first spin is at frame {frame}, not before 600")
        words, left_at = watched(driver, b.link_for(driver, "".join(lines)))
        expected = "The replay left its recorded course at frame 600 (recorded by another build?)"
        b.check(words == expected, f"the replay bar says {words!r}, not {expected!r}")
        b.check(left_at == 600, f"the page reports frame {left_at}")
        b.check_no_console_errors(driver)

        # A minute of steady play: the link with its six checkpoints, as the recorder writes
        # them in frame order after each frame's inputs, against the link without.
        minute = native_checkpoints(STEADY, MINUTE, folder)
        plain = [(int(line.split()[0]), 0, index, line)
                 for index, line in enumerate(events_in(old))]
        marks = [(frame, 1, 0, f"{frame} check {digest}") for frame, digest in minute.items()]
        with_checks = HEADER + "".join(line + "\n" for *_, line in sorted(plain + marks))
        without = HEADER + "".join(line + "\n" for *_, line in sorted(plain))
        lengths = [len(b.link_for(driver, text)) for text in (without, with_checks)]
        print(f"a minute's link: {lengths[0]} characters without checkpoints, {lengths[1]} with "
              f"({lengths[1] / lengths[0] - 1:+.1%})")
        b.check(lengths[1] <= MOST_GROWTH * lengths[0],
                f"checkpoints grow a minute's link from {lengths[0]} to {lengths[1]} characters")


b.run(test)
