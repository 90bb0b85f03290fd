"""The crosscheck's comparison and what it says: where two builds' courses part, it names the first
frame that differs, both digests and the recording, and the first sound event line that differs;
where they agree it says so; a build that fails or differs is in its line. Also how many frames a
recording plays, and that a difference between sampled digests is pinned to its first frame.

usage: python3 reporting_test.py  (from anywhere)
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import crosscheck as c  # noqa: E402  (the module beside this file)


def digest_lines(count, parted_at=None, first=1, every=1):
    """FRAME DIGEST lines for frames first..count (those every divides), digests that change
    from parted_at on."""
    lines = []
    for frame in range(first, count + 1):
        if frame % every and frame != count:
            continue
        digest = f"{frame * 2654435761 % (1 << 64):016x}"
        if parted_at is not None and frame >= parted_at:
            digest = f"{(frame * 40503 + 7) % (1 << 64):016x}"
        lines.append(f"{frame} {digest}\n")
    return "".join(lines)


class Files:
    def __init__(self, folder):
        self.folder = folder

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return path

    def play(self, name, digests, events, status=0):
        return c.Play(self.write(name + ".digests", digests), self.write(name + ".events", events),
                      status)


EVENTS = "20 shot 0.000000 1.000000\n309 red-arrival -0.184121 0.258331\n400 burst 0.5 1.0\n"
GAME = c.Recording("game-0007.txt (seed 3)", "unused", 500, True)


class Comparison(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.files = Files(self.folder.name)
        self.reference = self.files.play("ref", digest_lines(500), EVENTS)

    def tearDown(self):
        self.folder.cleanup()

    def said(self, digests, events=EVENTS, status=0):
        other = self.files.play("other", digests, events, status)
        difference = c.compare("gcc-O2", "arm64", GAME, self.reference, other)
        return difference.lines if difference else []

    def test_the_same_course_is_no_difference(self):
        self.assertEqual(self.said(digest_lines(500)), [])

    def test_digests_that_part(self):
        # frame where they part, the line that reports it
        cases = [(1, "digests part at frame 1: gcc-O2 00000000"),
                 (237, "digests part at frame 237: gcc-O2 {a}, arm64 {b}"),
                 (500, "digests part at frame 500: gcc-O2 {a}, arm64 {b}")]
        for frame, expected in cases:
            with self.subTest(frame=frame):
                a = digest_lines(frame, first=frame).split()[1]
                b = digest_lines(frame, parted_at=frame, first=frame).split()[1]
                self.assertNotEqual(a, b)
                lines = self.said(digest_lines(500, parted_at=frame))
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(expected.format(a=a, b=b)), lines[0])
                self.assertIn(f"gcc-O2 {a}, arm64 {b}", lines[0])

    def test_sampled_digests_name_the_frame_not_the_line(self):
        reference = self.files.play("sampled", digest_lines(500, every=8), EVENTS)
        other = self.files.play("sampled-other", digest_lines(500, parted_at=309, every=8), EVENTS)
        lines = c.compare("gcc-O2", "arm64", GAME, reference, other).lines
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("digests part at frame 312: "), lines[0])

    def test_a_course_that_ends_early(self):
        lines = self.said(digest_lines(300), status=42)
        self.assertIn("ends with status 42, gcc-O2 with 0", lines)
        self.assertIn(f"digests part at frame 301: gcc-O2 {digest_lines(301, first=301).split()[1]}"
                      ", arm64 (ended)", lines)

    def test_sound_events_that_part(self):
        other = EVENTS.replace("-0.184121", "-0.184120")
        lines = self.said(digest_lines(500), other)
        self.assertEqual(lines, [
            "sound events part at line 2: gcc-O2 '309 red-arrival -0.184121 0.258331', "
            "arm64 '309 red-arrival -0.184120 0.258331'"])
        lines = self.said(digest_lines(500), EVENTS + "480 shot 0.0 1.0\n")
        self.assertEqual(lines, ["sound events part at line 4: gcc-O2 '(ended)', "
                                 "arm64 '480 shot 0.0 1.0'"])

    def test_the_report_names_the_recording_frame_and_digests(self):
        difference = c.compare("gcc-O2", "wasm", GAME, self.reference,
                               self.files.play("w", digest_lines(500, parted_at=309), EVENTS))
        build = c.Build("wasm", "em++", [], "x")
        report = c.build_line(build, 12, 57110, [difference], [], "gcc-O2")
        a = digest_lines(309, first=309).split()[1]
        b = digest_lines(309, parted_at=309, first=309).split()[1]
        self.assertEqual(report, [
            "wasm (em++): 12 recordings, 57,110 frames: DIFFER from gcc-O2 in 1",
            f"    game-0007.txt (seed 3): digests part at frame 309: gcc-O2 {a}, wasm {b}"])

    def test_the_build_line(self):
        build = c.Build("clang-O2", "clang++ -O2", [], "x")
        reference = c.Build("gcc-O2", "g++ -O2", [], "x", contractible=False)
        many = [c.Difference(f"g{n}.txt", [f"digests part at frame {n}: …"]) for n in range(7)]
        cases = [
            (build, [], [], ["clang-O2 (clang++ -O2): 3 recordings, 1,000 frames: all agree with "
                             "gcc-O2"]),
            (reference, [], [], ["gcc-O2 (g++ -O2): 3 recordings, 1,000 frames: the reference"]),
            (build, [], ["g.txt: status 134: ==1==ERROR: AddressSanitizer"],
             ["clang-O2 (clang++ -O2): 3 recordings, 1,000 frames: FAILED: 1 did not play; "
              "first: g.txt: status 134: ==1==ERROR: AddressSanitizer"]),
            (build, many, [],
             ["clang-O2 (clang++ -O2): 3 recordings, 1,000 frames: DIFFER from gcc-O2 in 7"]
             + [f"    g{n}.txt: digests part at frame {n}: …" for n in range(5)]
             + ["    and 2 more recordings"]),
        ]
        for which, differences, failures, expected in cases:
            with self.subTest(expected=expected[0]):
                self.assertEqual(c.build_line(which, 3, 1000, differences, failures, "gcc-O2"),
                                 expected)


class Pinpointing(unittest.TestCase):
    """Games play with sampled digests; where they part, both play again up to there with every
    frame's digest, and the report names the first frame that differs."""

    def test_the_first_frame_between_two_samples(self):
        with tempfile.TemporaryDirectory() as folder:
            files = Files(folder)
            # A stand-in course door: prints the digests a build with a course that parts at
            # PARTS (0: never) would, with --digest-every honoured.
            door = files.write("door.py", """
import sys
sys.path.insert(0, sys.argv[1])
from reporting_test import digest_lines
args = dict(zip(sys.argv[3::2], sys.argv[4::2]))
parts = int(sys.argv[2]) or None
with open(args["--digests"], "w") as f:
    f.write(digest_lines(int(args["--frames"]), parts, every=int(args["--digest-every"])))
with open(args["--sound-events"], "w") as f:
    f.write("")
""")
            here = os.path.dirname(os.path.abspath(__file__))
            recording = c.Recording("busy.txt", files.write("busy.txt", "20 key z\n"), 500,
                                    False)
            reference = c.Player("gcc-O2", "0", [sys.executable, door, here])
            other = c.Player("arm64", "309", [sys.executable, door, here])
            a = c.play(reference, recording, os.path.join(folder, "a"))
            b = c.play(other, recording, os.path.join(folder, "b"))
            self.assertEqual((a.error, b.error), ("", ""))
            self.assertEqual(c.sampled_parting(a, b), 312)  # the first sample after 309
            lines = c.compare("gcc-O2", "arm64", recording,
                              *c.pinpoint(reference, other, recording, a, b,
                                          os.path.join(folder, "p"))).lines
            expected_a = digest_lines(309, first=309).split()[1]
            expected_b = digest_lines(309, 309, first=309).split()[1]
            self.assertEqual(lines, [f"digests part at frame 309: gcc-O2 {expected_a}, "
                                     f"arm64 {expected_b}"])


class Maths(unittest.TestCase):
    """Each build's table of every sine, cosine and arc tangent the game can ask for is held against
    the reference's line by line: a last bit that no game played happens to meet still shows."""

    TABLE = "sinf 3f000000 3ef57744\natan 3ff0000000000000 3fe921fb54442d18\ncosf 0 3f800000\n"

    def player(self, name, table):
        return c.Player(name, "x", [], table)

    def test_the_same_table_is_no_difference(self):
        self.assertIsNone(c.maths_difference(self.player("gcc-O2", self.TABLE),
                                             self.player("wasm", self.TABLE)))

    def test_a_last_bit_that_differs(self):
        other = self.TABLE.replace("3fe921fb54442d18", "3fe921fb54442d19")
        cases = [
            (other, ["1 of 3 results differ; first: gcc-O2 'atan 3ff0000000000000 "
                     "3fe921fb54442d18', clang-O2 'atan 3ff0000000000000 3fe921fb54442d19'"]),
            (self.TABLE + "sin 0 0\n", ["1 of 3 results differ; first: gcc-O2 '3 lines', "
                                         "clang-O2 '4 lines'"]),
        ]
        for table, expected in cases:
            with self.subTest(expected=expected):
                difference = c.maths_difference(self.player("gcc-O2", self.TABLE),
                                                self.player("clang-O2", table))
                self.assertEqual(difference.recording, "the maths table (--maths game)")
                self.assertEqual(difference.lines, expected)


class Frames(unittest.TestCase):
    def test_frames_of_a_recording(self):
        # first lines, frames played
        cases = [("# frames 4321\n10 key z\n", 4321),
                 ("# A comment\n# frames 99\n10 key z\n250 key x\n", 250 + c.MARGIN_FRAMES),
                 ("# No input at all\n", c.MARGIN_FRAMES),
                 ("20 key z\n140 motion 0 0\n30 key space\n", 140 + c.MARGIN_FRAMES)]
        with tempfile.TemporaryDirectory() as folder:
            for text, frames in cases:
                with self.subTest(text=text):
                    path = Files(folder).write("r.txt", text)
                    self.assertEqual(c.frames_of(path), frames)


if __name__ == "__main__":
    unittest.main()
