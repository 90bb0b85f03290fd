"""The page as an outside audit reads it: axe-core (npm, pinned in tests/web/package.json), the
engine that Lighthouse's accessibility score runs, checks the page against WCAG 2.1 A and AA in each
state whose colours differ: playing with the Sound button pressed, muted, watching a replay (a
pressed speed button), the replay link shown, the game over with its button, and a game refused.
Every colour pair must have the contrast text needs, the pressed buttons' included (checked, not
left undecided), and the page describes itself to search engines.

usage: accessibility.py SITE_DIR SECONDS [chromium|firefox|webkit]
"""

import json
import os

import browser as b

AXE = os.path.join(b.TESTS_DIR, "node_modules", "axe-core", "axe.min.js")
AXE_PATH = "/test/axe.min.js"
RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]

LOAD_AXE = f"""
if (!window.axe) {{
  const script = document.createElement('script');
  script.src = '{AXE_PATH}';
  await new Promise((resolve, reject) => {{
    script.onload = resolve;
    script.onerror = () => reject(new Error('axe-core did not load'));
    document.head.append(script);
  }});
}}
const results = await axe.run(document, {{runOnly: {{type: 'tag', values: {RULES!r}}}}});
const nodes = (list, id) => (list.find((rule) => rule.id === id) || {{nodes: []}}).nodes
    .map((node) => node.target.join(' '));
return {{
  violations: results.violations.map((rule) => ({{
    id: rule.id,
    nodes: rule.nodes.map((node) => node.target.join(' ') + ': ' + node.failureSummary),
  }})),
  contrastChecked: nodes(results.passes, 'color-contrast'),
  contrastUndecided: nodes(results.incomplete, 'color-contrast'),
}};
"""


def audit(page, what, must_check=()):
    """No violation; the contrast of each selector in must_check decided, and passed."""
    result = page.evaluate(LOAD_AXE)
    b.check(not result["violations"], f"{what}: {result['violations']}")
    for selector in must_check:
        b.check(selector in result["contrastChecked"],
                f"{what}: the contrast of {selector} was not checked (undecided: "
                f"{result['contrastUndecided']})")
    print(f"{what}: no violation; contrast passed on {len(result['contrastChecked'])} elements")


# A replay that runs long enough to be watched paused.
WATCHED = "".join(f"{frame} key {'z' if frame % 40 else 'x'}\n" for frame in range(20, 400, 20))


def test(site):
    with open(AXE, "rb") as script:
        b.EXTRA_FILES[AXE_PATH] = script.read()
    with b.session(site) as (page, base):
        page.load(f"{base}index.html")
        b.wait_for_state(page, "playing")
        description = page.evaluate(
            "const meta = document.querySelector('meta[name=\"description\"]');"
            "return meta && meta.content;")
        b.check(description and len(description) > 50,
                f"no description for search engines: {description!r}")
        b.check(page.evaluate(
            "return document.getElementById('sound').getAttribute('aria-pressed');") == "true",
            "the Sound button is not pressed on a first visit")
        audit(page, "playing, sound on", ["#sound"])

        page.click("#sound")
        b.wait_for("the sound muted", lambda: b.game(page, "soundMuted()"), 30)
        audit(page, "muted", ["#sound"])

        page.click("#copy-link")
        b.wait_for("the link shown", lambda: page.evaluate(
            "return !document.getElementById('replay-link').hidden;"), 60)
        audit(page, "the replay link shown", ["#keep-note"])

        link = page.evaluate(f"return spintunnel.linkFor({json.dumps(WATCHED)});")
        b.open_fresh(page, f"{link}&jump=20")
        b.wait_for("the replay paused at frame 20", lambda: b.game(page, "jumpedTo") == 20, 120)
        audit(page, "watching a replay", ['button[data-speed="1"]', "#replay-position"])

        page.load(f"{base}index.html")
        b.wait_for_state(page, "playing")
        page.send_keys("#canvas", "q")
        b.wait_for_state(page, "over", 60)
        audit(page, "the game over", ["#again"])

        page.load(f"{base}index.html?fps=nonsense")
        b.wait_for_state(page, "failed", 60)
        audit(page, "a game refused", ["#status"])


b.run(test)
