"""The web page's own work per frame, in each browser engine: the page's main-thread milliseconds
per game frame (median and 99th percentile) and the frames per second, over frames 700 to 900 of
the textured and untextured scripted games, when the tunnel and the enemy ring are full. Each
figure is the median over several runs; then the size of the site's files.

The page keeps the figures itself (spintunnel.frameWork, spintunnel.frameStart), timed from the
start of each animation frame's work to its end (the page's frameStarted and frameEnded hooks,
which the runtime calls just before the canvas's spintunnel-framestart and spintunnel-frameend
events), so any browser driver reads them the same way. What the page's main thread does outside
that window (the sound's timers, the animation frame's own wrapper, listeners, waits for the GPU
process) shows only in the browser's own accounting: Chromium's DevTools Performance.getMetrics,
whose ScriptDuration (JavaScript and wasm) and TaskDuration (every main-thread task) over the same
frames, divided by the frames, are the "script" and "tasks" columns. Both are clock time, so on a
shared machine they grow with every wait for a core; the "cpu" column is the processor time the
page's renderer main thread was given over the same frames (Linux's /proc schedstat), which such
waits do not inflate. Firefox and WebKit offer a driver no such totals (no
Performance.getMetrics, no Long Tasks or Long Animation Frames entries, no renderer process of
their own to read), so theirs read "n/a".

usage: bench_web.py [--site SITE_DIR] [--runs N] [--engines chromium,...]
"""

import argparse
import os
import signal
import statistics
import sys
from typing import NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "web"))
import browser as b  # noqa: E402

FIRST_FRAME = 700  # by now the tunnel and the enemy ring are full
LAST_FRAME = 900
GAMES = ["orbs", "untextured"]  # the scripted games, texturing on and off
SITE_FILES = ["index.html", "index.js", "index.wasm", "index.data"]
PAGE_SCRIPTS = "page"  # the page's own script modules, beside Emscripten's runtime in index.js
SECONDS_PER_RUN = 600  # a loaded 2-core machine may run the page at a few frames a second
# The page stops this many frames after the window, so the picture it keeps at its stop (a PNG
# encoded in that frame) is not counted in the window's script time.
STOP_AFTER_WINDOW = 30

# Engine name -> a context manager that yields a fresh browser's page (firefox and webkit need a
# display: make bench-web runs this under xvfb-run).
ENGINES = b.BROWSERS


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def renderer_cpu_seconds():
    """The processor seconds each of this bench's Chromium renderers has had on its main thread,
    by pid. The page's renderer is the one that gains the most over the window: the others (a
    spare renderer, the browser's own pages) sit idle."""
    seconds = {}
    for pid in b.descendants():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                # Chromium rewrites its command line as one string, spaces and all.
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open(f"/proc/{pid}/task/{pid}/schedstat") as schedstat:
                seconds[pid] = int(schedstat.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            continue
    return seconds


class Accounting(NamedTuple):
    """The browser's own cumulative main-thread seconds at one moment, and the frame the game was
    at then."""
    script: float
    tasks: float
    renderer_cpu: dict  # pid -> processor seconds, from renderer_cpu_seconds()
    frame: int


def browser_accounting(driver):
    """The browser's accounting now; None for an engine that offers none."""
    if driver.engine != "chromium":
        return None
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    seconds = {metric["name"]: metric["value"] for metric in metrics}
    return Accounting(seconds["ScriptDuration"], seconds["TaskDuration"], renderer_cpu_seconds(),
                      frame_now(driver))


def frame_now(driver):
    # An older site's frameCount() throws until its runtime has loaded.
    return driver.evaluate("try { return spintunnel.frameCount(); } catch { return 0; }") or 0


def at_frame(driver, frame):
    b.wait_for(f"frame {frame}", lambda: frame_now(driver) >= frame, SECONDS_PER_RUN)
    return browser_accounting(driver)


def one_run(driver, base, game):
    """Median and 99th percentile milliseconds per frame, frames per second, and the browser's
    script, task and renderer processor milliseconds per frame (None where it offers none), over
    the window."""
    if driver.engine == "chromium":
        driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "timeTicks"})
    # One step per animation frame, so every frame's time is one step's, whatever the display.
    driver.load(f"{base}index.html?input=games/{game}.txt"
                f"&frames={LAST_FRAME + STOP_AFTER_WINDOW}&fps=display")
    # Read as soon as the game is seen at each end; the frames counted are those between reads.
    before = at_frame(driver, FIRST_FRAME)
    after = at_frame(driver, LAST_FRAME)
    b.wait_for_state(driver, "stopped", seconds=SECONDS_PER_RUN)
    work = b.game(driver, f"frameWork.slice({FIRST_FRAME}, {LAST_FRAME + 1})")
    start = b.game(driver, f"frameStart.slice({FIRST_FRAME}, {LAST_FRAME + 1})")
    b.check(work and len(work) == LAST_FRAME - FIRST_FRAME + 1 and None not in work,
            f"{game}: the page kept no time for some frame of {FIRST_FRAME} to {LAST_FRAME}")
    fps = (LAST_FRAME - FIRST_FRAME) / ((start[-1] - start[0]) / 1000.0)
    script = tasks = cpu = None
    if before and after:
        frames = after.frame - before.frame
        b.check(frames > 0, f"{game}: no frame between the browser's two readings")
        script = (after.script - before.script) * 1000.0 / frames
        tasks = (after.tasks - before.tasks) * 1000.0 / frames
        gained = [seconds - before.renderer_cpu[pid]
                  for pid, seconds in after.renderer_cpu.items() if pid in before.renderer_cpu]
        b.check(gained, f"{game}: no renderer process to read the processor time of")
        cpu = max(gained) * 1000.0 / frames
    return statistics.median(work), percentile(work, 0.99), fps, script, tasks, cpu


def median_or_none(values):
    return None if None in values else statistics.median(values)


def figure(value, width):
    return f"{'n/a':>{width}}" if value is None else f"{value:{width}.2f}"


def site_bytes(site):
    """The main files by name, then everything else the site holds (icons, manifest, service
    worker, the scripted games) together."""
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in SITE_FILES}
    scripts = 0
    rest = 0
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, site)
            if relative in SITE_FILES:
                continue
            if os.path.dirname(relative) == PAGE_SCRIPTS:
                scripts += os.path.getsize(path)
            else:
                rest += os.path.getsize(path)
    if scripts:
        sizes[PAGE_SCRIPTS + "/*.js"] = scripts
    sizes["the rest"] = rest
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--site", default=os.path.join(here, "build-web", "site"))
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_WEB_RUNS", "3")))
    parser.add_argument("--engines", default=os.environ.get("BENCH_WEB_ENGINES", ",".join(ENGINES)))
    options = parser.parse_args()
    engines = options.engines.split(",")
    for engine in engines:
        if engine not in ENGINES:
            sys.exit(f"unknown engine {engine}; known: {', '.join(ENGINES)}")
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        sys.exit(f"no web build in {options.site}: run `make web` first")

    signal.signal(signal.SIGALRM, b.give_up)
    signal.signal(signal.SIGTERM, b.give_up)
    signal.alarm(SECONDS_PER_RUN * options.runs * len(GAMES) * len(engines) + 120)
    print(f"frames {FIRST_FRAME}-{LAST_FRAME}, median of {options.runs} runs; page main-thread "
          "ms per frame: median and p99 from framestart to frameend as the page times it; script "
          "and tasks from the browser's own accounting of the whole main thread; cpu its "
          "processor time")
    print(f"{'engine':10} {'game':11} {'median ms':>10} {'p99 ms':>8} {'fps':>6} "
          f"{'script ms':>10} {'tasks ms':>9} {'cpu ms':>7}")
    try:
        for engine in engines:
            with b.served(options.site) as base, b.leaving_no_process(), ENGINES[engine]() as driver:
                for game in GAMES:
                    runs = [one_run(driver, base, game) for _ in range(options.runs)]
                    median, p99, fps, script, tasks, cpu = (median_or_none(column)
                                                            for column in zip(*runs))
                    print(f"{engine:10} {game:11} {median:10.2f} {p99:8.2f} {fps:6.1f} "
                          f"{figure(script, 10)} {figure(tasks, 9)} {figure(cpu, 7)}",
                          flush=True)
    except b.TestFailure as failure:
        sys.exit(f"bench-web: {failure}")
    sizes = site_bytes(options.site)
    for name, size in sizes.items():
        print(f"{name:12} {size:9,} bytes")
    total = sum(sizes.values())
    print(f"{'in all':12} {total:9,} bytes ({(total + 512) // 1024} KiB)")


if __name__ == "__main__":
    main()
