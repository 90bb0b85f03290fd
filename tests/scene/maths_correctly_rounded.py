#!/usr/bin/env python3
"""Every sine, cosine and arc tangent the game can ask for is the correctly rounded one.

Runs the table command (spintunnel-course --maths game), which prints each FUNCTION ARGUMENT RESULT
the game can meet in hex bits, and holds every result against the value worked out to 200 bits by mpmath and
rounded once to the result's own precision. Correct rounding is what makes the game's maths the same
on every machine, whichever library would otherwise have answered.

usage: maths_correctly_rounded.py COMMAND...
e.g. build/spintunnel-course --maths game; --maths library shows where the library parts from it;
a program under node or qemu: its runner first, then the program and its arguments
"""
import struct
import subprocess
import sys

import mpmath

FUNCTIONS = {"sin": mpmath.sin, "cos": mpmath.cos, "atan": mpmath.atan}
# name -> (struct format, significand bits); a trailing f names the float version
FORMATS = {False: (">d", 53), True: (">f", 24)}


def from_hex(text, single):
    fmt, _ = FORMATS[single]
    return struct.unpack(fmt, bytes.fromhex(text))[0]


def rounded(function, argument, single):
    fmt, bits = FORMATS[single]
    with mpmath.workprec(200):
        exact = FUNCTIONS[function](mpmath.mpf(argument))
    with mpmath.workprec(bits):
        nearest = +exact  # rounds to nearest, ties to even
    return struct.pack(fmt, float(nearest)).hex()


def main():
    table = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout
    counts = {}
    missed = {}
    wrong = []
    for line in table.splitlines():
        name, argument, result = line.split()
        single = name.endswith("f")
        function = name[:-1] if single else name
        counts[name] = counts.get(name, 0) + 1
        want = rounded(function, from_hex(argument, single), single)
        if want != result:
            missed[name] = missed.get(name, 0) + 1
            wrong.append(f"{name}(0x{argument}) gave 0x{result}, correctly rounded 0x{want}")
    print("checked " + ", ".join(f"{n} {name}" for name, n in sorted(counts.items())))
    for line in wrong[:20]:
        print("FAIL: " + line, file=sys.stderr)
    if wrong or not counts:
        by_function = ", ".join(f"{n} {name}" for name, n in sorted(missed.items()))
        print(f"FAIL: {len(wrong)} results not correctly rounded ({by_function})", file=sys.stderr)
        return 1
    print("ok: every result is correctly rounded")
    return 0


if __name__ == "__main__":
    sys.exit(main())
