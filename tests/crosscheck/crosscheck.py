#!/usr/bin/env python3
"""The same game from every compiler, optimisation level and processor.

Builds the windowless door (spintunnel-course) in a tree of its own for each build below, plays
the same recordings through every one, and compares each game's per-frame digests and sound events
with the reference build's, bit for bit. Prints one line per build: how many recordings and frames
it played and whether all agreed with the reference; under it, for each recording that differs, the
first frame whose digests part (with both digests) and the first sound event line that differs.
Exits 1 on any difference, 2 when a build or a game fails to run.

The recordings: the repo's scripted games and a seeded set of random ones from random_games.py, or,
with CROSSCHECK_INPUTS=DIR, every *.txt in DIR. A recording whose first line is "# frames N" plays
N frames; any other plays its last input's frame and MARGIN_FRAMES more.

usage: crosscheck.py --source DIR --build-root DIR [--jobs N] [--games N] [--slow-games N]
                     [--seed S] [--builds NAME,...] [--fp-contract MODE] [--generator PATH]
"""

import argparse
import concurrent.futures
import dataclasses
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# After a scripted game's last input, long enough for what it started to play out.
MARGIN_FRAMES = 1200
# The scripted games of the repo; malformed.txt is the loader's refusal test, not a game.
SCRIPTED_GLOBS = ["tests/capture/inputs/*.txt", "tests/course/inputs/*.txt", "bench/*.txt",
                  "docs/screenshots/*.txt"]
NOT_GAMES = {"tests/capture/inputs/malformed.txt"}
# The course door's statuses for a whole game and for a recording's quit key.
GOOD_STATUSES = (0, 42)
# How many differing recordings a build lists under its line.
LISTED_DIFFERENCES = 5
# The games play with a digest of every 8th frame (and the last): the digest costs about as much as
# the frame. Where two builds part, both play the game again up to there with every frame's digest,
# to name the first frame that differs.
DIGEST_EVERY = 8


@dataclasses.dataclass
class Build:
    name: str
    what: str
    configure: list  # the cmake configure command after "cmake -S SOURCE -B TREE"
    program: str  # the course door, relative to the tree
    runner: list = dataclasses.field(default_factory=list)  # what runs the program
    env: dict = dataclasses.field(default_factory=dict)  # the configure's environment
    slow: bool = False  # plays only --slow-games of the generated games
    contractible: bool = True  # --fp-contract applies to it (all but the reference)


def builds_of(source):
    """Every build, the reference first."""
    native = ["-DSPINTUNNEL_WERROR=ON", "-DSPINTUNNEL_COURSE_ONLY=ON"]
    arm_toolchain = os.path.join(source, "tests/crosscheck/aarch64-linux-gnu.cmake")
    return [
        Build("gcc-O2", "g++ -O2, x86-64, the reference", ["cmake"],
              "spintunnel-course", env={"CXX": "g++"}, contractible=False),
        Build("gcc-O0", "g++ -O0", ["cmake", "-DCMAKE_BUILD_TYPE=Debug"], "spintunnel-course",
              env={"CXX": "g++"}),
        Build("clang-O2", "clang++ -O2", ["cmake"], "spintunnel-course", env={"CXX": "clang++"}),
        Build("sanitized", "g++ -O2, AddressSanitizer and UndefinedBehaviorSanitizer",
              ["cmake", "-DSPINTUNNEL_SANITIZE=ON"], "spintunnel-course", env={"CXX": "g++"}),
        # The page's own tree: its build type, compiler, flags and libc.
        Build("wasm", "em++, the page's flags, WebAssembly under node",
              ["emcmake", "cmake", "-DCMAKE_BUILD_TYPE=Release", "-DSPINTUNNEL_WERROR=ON"],
              "spintunnel-course.js", runner=["node"]),
        Build("arm64", "aarch64-linux-gnu-g++ -O2, under qemu-aarch64",
              ["cmake", "-DCMAKE_TOOLCHAIN_FILE=" + arm_toolchain], "spintunnel-course",
              runner=["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"], slow=True),
    ], native


@dataclasses.dataclass
class Recording:
    name: str  # as the report names it
    path: str
    frames: int
    generated: bool


@dataclasses.dataclass
class Play:
    """One recording played by one build: where its course went, and how it ended."""
    digests: str
    events: str
    status: int = 0
    error: str = ""


@dataclasses.dataclass
class Difference:
    recording: str
    lines: list


def frames_of(path):
    """How many frames a recording plays: its "# frames N" line, or its last input and a margin."""
    last = 0
    with open(path, encoding="utf-8", errors="replace") as recording:
        for number, line in enumerate(recording):
            declared = re.match(r"#\s*frames\s+(\d+)\s*$", line)
            if number == 0 and declared:
                return int(declared.group(1))
            first = line.split(maxsplit=1)[:1]
            if first and first[0].isdigit():
                last = max(last, int(first[0]))
    return last + MARGIN_FRAMES


def scripted_recordings(source):
    found = []
    for pattern in SCRIPTED_GLOBS:
        for path in sorted(glob.glob(os.path.join(source, pattern))):
            name = os.path.relpath(path, source)
            if name not in NOT_GAMES:
                found.append(Recording(name, path, frames_of(path), False))
    return found


def recordings_in(folder):
    paths = sorted(glob.glob(os.path.join(folder, "*.txt")))
    return [Recording(os.path.basename(p), p, frames_of(p), False) for p in paths]


def generated_recordings(generator, seed, count, folder):
    """The seeded random games, written afresh into folder by the generator."""
    if not os.path.isfile(generator):
        raise RuntimeError(f"no game generator at {generator}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    command = [sys.executable, generator, "--seed", str(seed), "--count", str(count),
               "--out", folder]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): "
                           f"{result.stderr.strip()[-300:]}")
    games = [Recording(f"{os.path.basename(p)} (seed {seed})", p, frames_of(p), True)
             for p in sorted(glob.glob(os.path.join(folder, "*.txt")))]
    if len(games) != count:
        raise RuntimeError(f"the generator wrote {len(games)} games into {folder}, not {count}")
    return games


def tree_of(root, build, fp_contract):
    suffix = f"-fp-contract-{fp_contract}" if fp_contract and build.contractible else ""
    return os.path.join(root, build.name + suffix)


def configure_command(source, tree, build, native, fp_contract):
    """The command that configures a build's tree."""
    at = build.configure.index("cmake") + 1
    tool, options = build.configure[:at], build.configure[at:]
    if tool == ["cmake"]:
        # A native tree: the release build's type unless the build says otherwise.
        options = ["-DCMAKE_BUILD_TYPE=RelWithDebInfo"] + options + native
    if fp_contract and build.contractible:
        options = options + [f"-DSPINTUNNEL_FP_CONTRACT={fp_contract}"]
    return tool + ["-S", source, "-B", tree] + options


def configure_and_build(source, tree, build, native, fp_contract, jobs):
    """Configures the tree (once: again only when it has no cache) and builds the course door in
    it alone. Returns the program's path; raises, naming the log, on failure."""
    os.makedirs(tree, exist_ok=True)
    cache = os.path.join(tree, "CMakeCache.txt")
    log_path = os.path.join(tree, "crosscheck-build.log")
    env = dict(os.environ, **build.env)
    steps = [] if os.path.exists(cache) else [
        ("configure", configure_command(source, tree, build, native, fp_contract))]
    steps.append(("build", ["cmake", "--build", tree, "-j", str(jobs),
                            "--target", "spintunnel-course"]))
    with open(log_path, "w", encoding="utf-8") as log:
        for step, command in steps:
            log.write("$ " + " ".join(command) + "\n")
            log.flush()
            if subprocess.run(command, stdout=log, stderr=subprocess.STDOUT, env=env,
                              check=False).returncode != 0:
                if step == "configure" and os.path.exists(cache):
                    os.remove(cache)  # or the next run would take the tree as configured
                raise RuntimeError(f"{step} failed, see {log_path}")
    return os.path.join(tree, build.program)


@dataclasses.dataclass
class Player:
    """A build's course door, and what runs it."""
    name: str
    program: str
    runner: list
    maths: str = ""  # its --maths game table


def maths_table(player):
    """Every sine, cosine and arc tangent the game can ask for, as this build computes them: a last
    bit that differs shows here even where no game played meets it. Raises on failure."""
    done = subprocess.run(player.runner + [player.program, "--maths", "game"], capture_output=True,
                          text=True, check=False)
    if done.returncode != 0 or not done.stdout:
        raise RuntimeError(f"--maths game: status {done.returncode}: "
                           f"{done.stderr.strip().splitlines()[-1:] or 'no output'}")
    return done.stdout


def maths_difference(reference, other):
    """None if two builds' maths tables agree, else the Difference that says where."""
    if other.maths == reference.maths:
        return None
    ours, theirs = reference.maths.splitlines(), other.maths.splitlines()
    parted = [(a, b) for a, b in zip(ours, theirs) if a != b]
    if len(ours) != len(theirs):
        parted.append((f"{len(ours)} lines", f"{len(theirs)} lines"))
    first = parted[0]
    return Difference("the maths table (--maths game)",
                      [f"{len(parted)} of {len(ours):,} results differ; first: {reference.name} "
                       f"'{first[0]}', {other.name} '{first[1]}'"])


def play(player, recording, out_stem, frames=None, digest_every=DIGEST_EVERY):
    """Plays one recording (its own frames, or the first frames of it); the digests and sound
    events go beside out_stem."""
    result = Play(out_stem + ".digests", out_stem + ".events")
    command = player.runner + [
        player.program, "--frames", str(frames or recording.frames), "--input", recording.path,
        "--digests", result.digests, "--digest-every", str(digest_every),
        "--sound-events", result.events]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0")
    finished = subprocess.run(command, capture_output=True, text=True, env=env, check=False)
    result.status = finished.returncode
    if finished.returncode not in GOOD_STATUSES:
        said = finished.stderr.strip().splitlines() or ["(nothing said)"]
        result.error = f"status {finished.returncode}: {said[-1]}"[:400]
    elif not os.path.exists(result.digests) or not os.path.exists(result.events):
        result.error = "wrote no digests or sound events"
    return result


def first_difference(reference_path, other_path):
    """The first line where two files part: (line number, reference's line, other's line), with
    None for a file that has ended; None when they are the same."""
    with open(reference_path, encoding="utf-8") as a, open(other_path, encoding="utf-8") as b:
        number = 0
        while True:
            number += 1
            line_a, line_b = a.readline(), b.readline()
            if line_a == line_b:
                if not line_a:
                    return None
                continue
            return (number, line_a.rstrip("\n") or None, line_b.rstrip("\n") or None)


def describe_digests(reference_name, name, reference_path, other_path):
    """The first frame whose digests part, with both, or None."""
    parted = first_difference(reference_path, other_path)
    if parted is None:
        return None
    number, line_a, line_b = parted
    frame_a, _, digest_a = (line_a or "").partition(" ")
    frame_b, _, digest_b = (line_b or "").partition(" ")
    frame = frame_a or frame_b or str(number)
    return (f"digests part at frame {frame}: {reference_name} {digest_a or '(ended)'}, "
            f"{name} {digest_b or '(ended)'}")


def describe_events(reference_name, name, reference_path, other_path):
    """The first sound event line that differs, with both, or None."""
    parted = first_difference(reference_path, other_path)
    if parted is None:
        return None
    number, line_a, line_b = parted
    return (f"sound events part at line {number}: {reference_name} '{line_a or '(ended)'}', "
            f"{name} '{line_b or '(ended)'}'")


def compare(reference_name, name, recording, reference, other):
    """What differs between two plays of one recording, as report lines (none when they agree)."""
    lines = []
    if other.status != reference.status:
        lines.append(f"ends with status {other.status}, {reference_name} with {reference.status}")
    for describe, a, b in ((describe_digests, reference.digests, other.digests),
                           (describe_events, reference.events, other.events)):
        said = describe(reference_name, name, a, b)
        if said:
            lines.append(said)
    return Difference(recording.name, lines) if lines else None


def sampled_parting(reference, other):
    """The first sampled frame whose digests differ (or where one list ended), or None."""
    parted = first_difference(reference.digests, other.digests)
    if parted is None:
        return None
    _, line_a, line_b = parted
    return min(int(line.split()[0]) for line in (line_a, line_b) if line)


def pinpoint(reference_player, player, recording, reference, other, out_stem):
    """Plays a recording whose sampled digests part again in both builds, up to the first sampled
    frame that differs, with every frame's digest: the report then names the first frame that
    differs. Returns the two plays to compare."""
    frames = sampled_parting(reference, other)
    if frames is None:
        return reference, other
    again = (play(reference_player, recording, out_stem + ".reference", frames, 1),
             play(player, recording, out_stem + ".again", frames, 1))
    for played in again:
        if played.error:
            return reference, other
    # The sound events stay those of the whole game.
    return (dataclasses.replace(again[0], events=reference.events, status=reference.status),
            dataclasses.replace(again[1], events=other.events, status=other.status))


def build_line(build, recordings, frames, differences, failures, reference_name):
    """The one line a build prints, and the lines under it."""
    head = (f"{build.name} ({build.what}): {recordings} recording{'' if recordings == 1 else 's'}, "
            f"{frames:,} frames: ")
    if failures:
        head += f"FAILED: {len(failures)} did not play; first: {failures[0]}"
    elif differences:
        head += f"DIFFER from {reference_name} in {len(differences)}"
    elif build.contractible:
        head += f"all agree with {reference_name}"
    else:
        head += "the reference"
    lines = [head]
    for difference in differences[:LISTED_DIFFERENCES]:
        lines += [f"    {difference.recording}: {line}" for line in difference.lines]
    if len(differences) > LISTED_DIFFERENCES:
        lines.append(f"    and {len(differences) - LISTED_DIFFERENCES} more recordings")
    return lines


def run_build(player, recordings, out_dir, reference, reference_player, jobs):
    """Plays every recording through one build; returns (differences, failures, plays). Each
    play's files are kept only while they are the reference's or differ from it."""
    os.makedirs(out_dir, exist_ok=True)

    def one(index):
        recording = recordings[index]
        out_stem = os.path.join(out_dir, f"{index:04d}")
        played = play(player, recording, out_stem)
        if played.error:
            return played, None, f"{recording.name}: {played.error}"
        if reference is None:
            return played, None, None
        difference = compare(reference_player.name, player.name, recording, reference[index],
                             played)
        if difference is None:
            os.remove(played.digests)
            os.remove(played.events)
        else:
            difference = compare(reference_player.name, player.name, recording,
                                 *pinpoint(reference_player, player, recording, reference[index],
                                           played, out_stem))
        return played, difference, None

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(one, range(len(recordings))))
    plays = [played for played, _, _ in results]
    differences = [difference for _, difference, _ in results if difference]
    failures = [failure for _, _, failure in results if failure]
    return differences, failures, plays


def recordings_for(args):
    """The recordings every build plays, and how many of them the slow builds play."""
    inputs = os.environ.get("CROSSCHECK_INPUTS")
    if inputs:
        found = recordings_in(inputs)
        if not found:
            raise RuntimeError(f"CROSSCHECK_INPUTS={inputs} holds no *.txt recording")
        return found, len(found)
    scripted = scripted_recordings(args.source)
    generated = generated_recordings(
        args.generator, args.seed, args.games,
        os.path.join(args.build_root, f"games-seed-{args.seed}-count-{args.games}"))
    return scripted + generated, len(scripted) + min(args.slow_games, len(generated))


def parse_arguments(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--build-root", required=True, help="the build trees' folder")
    parser.add_argument("--jobs", type=int, default=2, help="games played at once, and make -j")
    parser.add_argument("--games", type=int, default=200, help="generated games")
    parser.add_argument("--slow-games", type=int, default=12,
                        help="of which the builds under an emulator play the first N")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--builds", help="a comma-separated choice of builds (the reference "
                        "always plays)")
    parser.add_argument("--fp-contract", choices=["off", "on", "fast"],
                        help="build all but the reference with this -ffp-contract, in trees of "
                        "their own")
    parser.add_argument("--generator", default=os.path.join(here, "random_games.py"))
    args = parser.parse_args(argv)
    args.source = os.path.abspath(args.source)
    args.build_root = os.path.abspath(args.build_root)
    return args


def check_build(args, build, native, played, plays_dir, reference, reference_player):
    """Builds one build's course door and plays the recordings through it, against the reference's
    plays (none: this is the reference). Prints its line; returns (status, player, plays)."""
    frames = sum(r.frames for r in played)
    began = time.monotonic()
    try:
        program = configure_and_build(args.source, tree_of(args.build_root, build, args.fp_contract),
                                      build, native, args.fp_contract, args.jobs)
    except RuntimeError as error:
        print(f"{build.name} ({build.what}): FAILED: {error}", flush=True)
        return 2, None, None
    built = time.monotonic()
    player = Player(build.name, program, build.runner)
    try:
        player.maths = maths_table(player)
    except (RuntimeError, OSError) as error:
        print(f"{build.name} ({build.what}): FAILED: {error}", flush=True)
        return 2, None, None
    differences, failures, plays = run_build(player, played, os.path.join(plays_dir, build.name),
                                             reference, reference_player or player, args.jobs)
    maths = maths_difference(reference_player, player) if reference_player else None
    differences = ([maths] if maths else []) + differences
    lines = build_line(build, len(played), frames, differences, failures,
                       reference_player.name if reference_player else build.name)
    lines[0] += f" ({built - began:.0f} s to build, {time.monotonic() - built:.0f} s to play)"
    print("\n".join(lines), flush=True)
    return (2 if failures else 1 if differences else 0), player, plays


def main(argv):
    args = parse_arguments(argv)
    started = time.monotonic()
    os.makedirs(args.build_root, exist_ok=True)
    builds, native = builds_of(args.source)
    if args.builds:
        chosen = set(args.builds.split(","))
        unknown = chosen - {b.name for b in builds}
        if unknown:
            print(f"crosscheck: no build named {', '.join(sorted(unknown))} "
                  f"(builds: {', '.join(b.name for b in builds)})", file=sys.stderr)
            return 2
        builds = [b for b in builds if b.name in chosen or not b.contractible]
    try:
        recordings, slow_count = recordings_for(args)
    except (RuntimeError, OSError) as error:
        print(f"crosscheck: {error}", flush=True)
        return 2

    status = 0
    reference = reference_player = None
    with tempfile.TemporaryDirectory(dir=args.build_root, prefix="plays-") as plays_dir:
        for build in builds:
            played = recordings[:slow_count] if build.slow else recordings
            result, player, plays = check_build(args, build, native, played, plays_dir,
                                                reference, reference_player)
            status = max(status, result)
            if reference is None:
                if result != 0:
                    return 2  # nothing to compare with
                reference, reference_player = plays, player
    print(f"crosscheck: {time.monotonic() - started:.0f} s in all", flush=True)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
