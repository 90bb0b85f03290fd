# shellcheck shell=bash
# Variables set here are read by the tests that source this file.
# shellcheck disable=SC2034

# The capture tool's tests: their private X server, deadlines and clean-up come from the one Xvfb
# harness (tests/support/xvfb.sh); here are the runs of the capture tool, simple checks that count
# failures, and the few pixel and GL-trace measurements the tests make. A test sources this file
# and calls `capture_test_setup SECONDS "$@"` before anything else.

# shellcheck source=../support/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
set -e

CAPTURE_TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly CAPTURE_TEST_DIR
readonly WINDOW_WIDTH=640
readonly WINDOW_HEIGHT=480
readonly RUN_DEADLINE=120 # seconds for any one run of the game or the capture tool

# ---------------------------------------------------------------------------------------------
# Setup

# capture_test_setup SECONDS CAPTURE_TOOL GAME: the test's budget, its tools, an X server of its
# own, and WORK, the folder its files go in (kept when it fails).
capture_test_setup() {
    rr_begin "$1"
    shift
    rr_require_tools awk cmp apitrace
    CAPTURE=${1:?usage: $0 CAPTURE_TOOL GAME}
    GAME=${2:?usage: $0 CAPTURE_TOOL GAME}
    [[ -x $CAPTURE && -x $GAME ]] || die "not executable: $CAPTURE or $GAME"
    [[ -r texture1.rgb && -r texture2.rgb ]] || die "run from the build folder: no textures in $PWD"
    WORK=$RR_WORK
    rr_start_display
}

# run_program NAME PROGRAM ARGS...: one run with a deadline; status in RUN_STATUS, output in
# $WORK/NAME.out and $WORK/NAME.err.
run_program() {
    local name=$1 program=$2
    shift 2
    RUN_STATUS=0
    timeout --kill-after=5 "$RUN_DEADLINE" "$program" "$@" \
        >"$WORK/$name.out" 2>"$WORK/$name.err" || RUN_STATUS=$?
}

# run_capture NAME ARGS...: one run of the capture tool.
run_capture() {
    local name=$1
    shift
    run_program "$name" "$CAPTURE" "$@"
}

# run_capture_traced NAME ARGS...: the same under apitrace, which writes $WORK/NAME.trace.
run_capture_traced() {
    local name=$1
    shift
    RUN_STATUS=0
    timeout --kill-after=5 "$RUN_DEADLINE" apitrace trace -o "$WORK/$name.trace" "$CAPTURE" "$@" \
        >"$WORK/$name.out" 2>"$WORK/$name.err" || RUN_STATUS=$?
}

# ---------------------------------------------------------------------------------------------
# Checks

FAILURES=0

die() {
    rr_fail "$@"
}

# check DESCRIPTION COMMAND...: the command's success is the check's.
check() {
    local description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAIL: $description" >&2
        FAILURES=$((FAILURES + 1))
    fi
}

# holds EXPRESSION: an awk expression over numbers, such as "3.5 < 4 && 2 > 1".
holds() {
    awk "BEGIN { exit !($1) }" || {
        echo "  not so: $1" >&2
        return 1
    }
}

# exited_with STATUS: the latest run_capture ended with STATUS.
exited_with() {
    [[ $RUN_STATUS -eq $1 ]] || {
        echo "  exit status was $RUN_STATUS" >&2
        return 1
    }
}

# differ FILE_A FILE_B: the files are not byte for byte the same.
differ() {
    ! cmp -s "$1" "$2"
}

finish() {
    ((FAILURES == 0)) || rr_fail "$FAILURES check(s) failed"
    echo "all checks passed"
    rr_pass
}

# ---------------------------------------------------------------------------------------------
# Pixels, measured by the harness's one helper (tests/support/measure_png.py) on 8-bit RGB, top row
# first.

# The green orb is the only green thing in the picture above the ship: the tunnel's colours have
# green equal to blue, shots are blue, the other orbs red. A pixel counts as orb green when green
# leads both other channels by a few steps, which holds deep into the fog.
# green_pixels IMAGE CX CY ROWS -> "COUNT MEAN_X MEAN_Y FARTHEST_FROM_(CX,CY)"
green_pixels() { rr_measure green "$@"; }
# lit_share IMAGE -> share of pixels with any channel at 4 or more
lit_share() { rr_measure lit "$@"; }
# brightness_versus A B -> "PIXELS_OF_A_BRIGHTER MEAN_A MEAN_B DETAIL_A DETAIL_B" (0..255 scale;
# detail is the mean step between neighbouring pixels of a row)
brightness_versus() { rr_measure versus "$@"; }

# is_frame_picture PNG: a whole 640 x 480 picture.
is_frame_picture() {
    [[ -s $1 && $(rr_measure size "$1") == "PNG $WINDOW_WIDTH $WINDOW_HEIGHT" ]]
}

# ---------------------------------------------------------------------------------------------
# Where the game puts things, from its rules

# The first enemy of every game, untouched by input: a green orb spawned in frame 118 at this x and
# y, at depth -scrollZ(117) - 20, with scrollZ(frame) = frame * 0.2 - 24.
readonly ORB_X=-2.0958
readonly ORB_Y=-0.1335
readonly ORB_SPAWN_FRAME=118
ORB_Z=$(awk -v f=$ORB_SPAWN_FRAME 'BEGIN { print -((f - 1) * 0.2 - 24) - 20 }')
readonly ORB_Z

# orb_on_screen SPIN FRAME -> "X Y RADIUS": the first orb's centre in window pixels (top row 0) and
# its radius in pixels, seen through the game's view: the world turned by SPIN degrees
# counter-clockwise, lifted by 1, scrolled by scrollZ(FRAME), and projected with a 100 degree
# vertical field of view onto the 640 x 480 window.
orb_on_screen() {
    awk -v x=$ORB_X -v y=$ORB_Y -v z="$ORB_Z" -v spin="$1" -v frame="$2" \
        -v w=$WINDOW_WIDTH -v h=$WINDOW_HEIGHT 'BEGIN {
        pi = atan2(0, -1); a = spin * pi / 180
        vx = x * cos(a) - y * sin(a); vy = x * sin(a) + y * cos(a) + 1; vz = z + frame * 0.2 - 24
        f = cos(50 * pi / 180) / sin(50 * pi / 180)
        printf "%.1f %.1f %.1f\n", w / 2 * (1 + f * h / w * vx / -vz), h / 2 * (1 - f * vy / -vz),
            h / 2 * f / -vz
    }'
}

# ---------------------------------------------------------------------------------------------
# GL traces

# gl_course TRACE: every glRotatef, glTranslatef and glColor3f of the game, one per line, each
# prefixed with the number of the frame it belongs to (frames end at glXSwapBuffers). Together
# they fix the spin, every scroll, band colour, shot and orb placement and every burst.
gl_course() {
    apitrace dump --color=never --call-nos=no --arg-names=no \
        --grep='^(glRotatef|glTranslatef|glColor3f|glXSwapBuffers)$' "$1" |
        awk 'BEGIN { frame = 1 } /^glXSwapBuffers/ { frame++; next } NF { print frame ": " $0 }'
}

# frames_in TRACE: the number of buffer swaps.
frames_in() {
    apitrace dump --color=never --call-nos=no --grep='^glXSwapBuffers$' "$1" |
        awk '/^glXSwapBuffers/ { n++ } END { print n + 0 }'
}

# green_orb_bursts TRACE -> "FRAME RADIUS" for every frame that draws a green orb: the distance by
# which its first wedge is moved out (0 for an untouched orb).
green_orb_bursts() {
    apitrace dump --color=never --call-nos=no --arg-names=no \
        --grep='^(glTranslatef|glColor3f|glXSwapBuffers)$' "$1" |
        awk -F'[(), ]+' '
            BEGIN { frame = 1 }
            /^glXSwapBuffers/ { frame++; next }
            /^glColor3f\(0\.2, 0\.7, 0\.2\)/ { green = 1; next }
            green && /^glTranslatef/ { printf "%d %.6g\n", frame, sqrt($2 * $2 + $3 * $3); green = 0 }'
}
