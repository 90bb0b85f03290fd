#!/usr/bin/env python3
"""How many Debian packages each make door installs on a fresh Debian 12 machine, and how much it
downloads: what the README quotes.

A fresh machine is stood in for by a dpkg status that holds only the packages every Debian 12
system has (priority required, the essential ones, and apt, with whatever they depend on: about
the 90 packages of Debian's own minimal container image), taken from this machine's status file.
apt then works out, against this machine's package lists and with no recommends (as the install
script asks), which packages it would fetch for each door and how large they are. Nothing is
installed or downloaded; run `apt-get update` first for current sizes.

usage: scripts/door_sizes.py
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# make door, then the package sets it asks the install script for (see the Makefile).
DOORS = [("make play, make build", ["play"]),
         ("make web, make play-web", ["web"]),
         ("make check", ["check"]),
         ("make fuzz", ["fuzz"]),
         ("make test", ["test"])]


def installed_packages(path="/var/lib/dpkg/status"):
    """Each installed package's status stanza and fields, by name."""
    packages = {}
    with open(path, encoding="utf-8") as status:
        for stanza in status.read().strip().split("\n\n"):
            fields, key = {}, None
            for line in stanza.splitlines():
                if line[:1] in (" ", "\t") and key:
                    fields[key] += "\n" + line
                else:
                    key, _, value = line.partition(":")
                    fields[key] = value.strip()
            if "install ok installed" in fields.get("Status", ""):
                packages[fields["Package"]] = (stanza, fields)
    return packages


def fresh_system(packages):
    """The names a fresh system has: the required and essential packages and apt, closed over
    their dependencies (the first installed choice of each alternative)."""
    provided = {}
    for name, (_, fields) in packages.items():
        for entry in fields.get("Provides", "").split(","):
            if entry.strip():
                provided.setdefault(entry.split()[0], name)
    pending = [name for name, (_, fields) in packages.items()
               if fields.get("Priority") == "required" or fields.get("Essential") == "yes"]
    pending.append("apt")
    found = set()
    while pending:
        name = pending.pop().split(":")[0]
        name = name if name in packages else provided.get(name, name)
        if name in found or name not in packages:
            continue
        found.add(name)
        fields = packages[name][1]
        for field in ("Pre-Depends", "Depends"):
            for alternatives in filter(None, map(str.strip, fields.get(field, "").split(","))):
                choices = [choice.split()[0].split(":")[0] for choice in alternatives.split("|")]
                chosen = next((c for c in choices if c in packages or c in provided), None)
                if chosen:
                    pending.append(chosen)
    return found


def door_packages(sets):
    listed = subprocess.run([os.path.join(HERE, "install-deps.sh"), "--list", *sets],
                            check=True, capture_output=True, text=True).stdout.split()
    # A fresh machine has no npm: the test door asks for Debian's.
    if "test" in sets and "npm" not in listed:
        listed.append("npm")
    return listed


def fetched(status_path, archives, names):
    """(packages, bytes) apt would download to install names on the stood-in system."""
    done = subprocess.run(
        ["apt-get", "install", "--print-uris", "-qq", "--no-install-recommends",
         "-o", f"Dir::State::status={status_path}", "-o", f"Dir::Cache::archives={archives}",
         "-o", "Debug::NoLocking=1", *names], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"apt-get could not plan {' '.join(names)}:\n{done.stderr}")
    sizes = [int(line.split()[2]) for line in done.stdout.splitlines() if line.startswith("'")]
    return len(sizes), sum(sizes)


def main():
    packages = installed_packages()
    base = fresh_system(packages)
    with tempfile.TemporaryDirectory() as work:
        status_path = os.path.join(work, "status")
        with open(status_path, "w", encoding="utf-8") as status:
            status.write("\n\n".join(packages[name][0] for name in sorted(base)) + "\n\n")
        archives = os.path.join(work, "archives")
        os.makedirs(os.path.join(archives, "partial"))
        print(f"a fresh Debian 12 stood in for by {len(base)} packages")
        print(f"{'door':<26} {'packages':>8} {'download':>12}")
        for door, sets in DOORS:
            count, size = fetched(status_path, archives, door_packages(sets))
            print(f"{door:<26} {count:>8} {size / 1048576:>8.1f} MiB")


if __name__ == "__main__":
    main()
