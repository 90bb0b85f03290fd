# shellcheck shell=bash disable=SC2034 # the RR_ variables are read by the scripts that source this
# The one harness for the tests that run the real game, the capture tool or the installed game
# under Xvfb with Mesa's software renderer: the realrender, capture, reliability and install tests.
#
# A test sources this file, calls rr_begin with its time budget, starts its own X server with
# rr_start_display, starts what it tests with rr_start_game, rr_start or rr_start_group, and lets
# the EXIT trap take everything down again. The machine these run on may be busy with builds, so
# nothing here trusts a fixed sleep: every wait polls for a condition the display, the window or the
# process reports, and gives up at a deadline inside the test's budget, with a message that says
# what never happened. Safe under `set -e` as well as without it.

set -u -o pipefail

RR_HERE=$(cd "$(dirname "$0")" && pwd)
RR_SUPPORT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's own interpreter, which sees Debian's Pillow whatever python comes first on the PATH.
RR_PYTHON=${SPINTUNNEL_TEST_PYTHON:-/usr/bin/python3}
RR_NAME=${0##*/}
RR_NAME=${RR_NAME%.sh}
RR_END=
RR_DEADLINE=
RR_SPAN=
RR_WORK=
RR_XVFB_PID=
RR_GAME_PID=   # the one process the test watches: the game, or what runs in its place
RR_GAME_TITLE=
RR_GROUPS=()   # other process groups the test started (rr_start_group)
RR_STARTED_PID=
RR_STATUS=
RR_WID=
RR_EXIT_STATUS=
RR_PASSED=0

rr_log() {
    printf '[%s %3ds] %s\n' "$RR_NAME" "$SECONDS" "$*"
}

# Ends the test. The work folder (screenshots, logs, traces) is kept for a look afterwards.
rr_fail() {
    printf '[%s %3ds] FAIL: %s\n' "$RR_NAME" "$SECONDS" "$*" >&2
    if [[ -n $RR_WORK ]]; then
        printf '[%s] work files kept in %s\n' "$RR_NAME" "$RR_WORK" >&2
        if [[ -s $RR_WORK/game.log ]]; then
            printf '[%s] game output:\n' "$RR_NAME" >&2
            tail -n 20 "$RR_WORK/game.log" >&2 || true
        fi
    fi
    exit 1
}

rr_pass() {
    RR_PASSED=1
    rr_log "PASS"
    exit 0
}

# A missing tool is a broken test machine, not a broken game: ctest reports it as skipped.
rr_require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "[$RR_NAME] SKIP: $tool is not installed" >&2
            exit 77
        fi
    done
}

# Sets RR_DEADLINE (in $SECONDS) and RR_SPAN for a wait of at most LIMIT seconds, cut short by
# what is left of the test's budget so that the test fails with its own message well before
# ctest's timeout would kill it.
rr_deadline() {
    local limit=$1
    RR_DEADLINE=$((SECONDS + limit))
    ((RR_DEADLINE <= RR_END)) || RR_DEADLINE=$RR_END
    RR_SPAN=$((RR_DEADLINE - SECONDS))
    ((RR_SPAN > 0)) || rr_fail "the test's time budget is used up"
}

# True while a child of ours has neither exited nor been reaped (a zombie still answers kill -0).
rr_running() {
    local state
    [[ -n $1 && -r /proc/$1/stat ]] || return 1
    state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z && $state != X ]]
}

# Stops a process group we started with setsid (its leader's pid is the group id): politely
# first, so a traced program can write out its trace, then for good.
rr_stop_group() {
    local pid=$1 i
    [[ -n $pid ]] || return 0
    kill -TERM -- "-$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
        rr_running "$pid" || break
        sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 0
}

rr_cleanup() {
    local group
    rr_stop_group "$RR_GAME_PID"
    for group in "${RR_GROUPS[@]}"; do
        rr_stop_group "$group"
    done
    rr_stop_group "$RR_XVFB_PID"
    if [[ $RR_PASSED == 1 && -n $RR_WORK ]]; then
        rm -rf -- "$RR_WORK"
    fi
    return 0
}

# rr_begin BUDGET: the whole test, cleanup aside, must finish within BUDGET seconds.
rr_begin() {
    RR_END=$((SECONDS + $1))
    rr_require_tools Xvfb xdotool xwininfo import setsid timeout md5sum "$RR_PYTHON"
    "$RR_PYTHON" -c 'import PIL' 2>/dev/null || {
        echo "[$RR_NAME] SKIP: Pillow (python3-pil) is not installed for $RR_PYTHON" >&2
        exit 77
    }
    RR_WORK=$(mktemp -d "${TMPDIR:-/tmp}/spintunnel-$RR_NAME.XXXXXX") || rr_fail "cannot make a work folder"
    trap rr_cleanup EXIT
    trap 'exit 130' INT TERM
    # Mesa's software rasteriser, whatever GPU driver the machine may also have.
    export LIBGL_ALWAYS_SOFTWARE=1
}

# Starts a private X server on a display number that the server itself picks as free, so that
# tests and other users of the machine never fight over one, and waits until it answers a client.
# A server that is gone again (or never answers) is reported as such, not as a game that cannot
# open it. It never resets: an X server that starts afresh when its last client leaves refuses
# whoever connects meanwhile, such as the next game a test starts.
rr_start_display() {
    local fdfile=$RR_WORK/display display=
    : >"$fdfile"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" \
        >"$RR_WORK/xvfb.log" 2>&1 &
    RR_XVFB_PID=$!
    rr_deadline 30
    while ((SECONDS < RR_DEADLINE)); do
        display=$(head -n 1 "$fdfile")
        [[ $display =~ ^[0-9]+$ ]] && break
        rr_running "$RR_XVFB_PID" || rr_fail "Xvfb exited at start-up: $(tail -n 3 "$RR_WORK/xvfb.log")"
        sleep 0.1
    done
    [[ $display =~ ^[0-9]+$ ]] || rr_fail "Xvfb did not report a display within $RR_SPAN s"
    export DISPLAY=:$display
    rr_deadline 30
    until timeout 10 xwininfo -root >/dev/null 2>&1; do
        rr_running "$RR_XVFB_PID" || rr_fail "Xvfb on $DISPLAY exited: $(tail -n 3 "$RR_WORK/xvfb.log")"
        ((SECONDS < RR_DEADLINE)) || rr_fail "Xvfb on $DISPLAY does not answer within $RR_SPAN s"
        sleep 0.1
    done
    rr_log "Xvfb ready on $DISPLAY"
}

# rr_start COMMAND...: starts any command in the background as its own process group, as the one
# the test watches: rr_wait_exit waits for it, rr_fail shows its output and the EXIT trap stops it.
# No window title is expected of it.
rr_start() {
    RR_GAME_TITLE=
    setsid "$@" >"$RR_WORK/game.log" 2>&1 &
    RR_GAME_PID=$!
    rr_log "started $1 (pid $RR_GAME_PID)"
}

# Starts the game from the current folder as the process the test watches. Its window is titled
# with its first command-line word, GAME. Words after GAME name a wrapper that runs it, e.g.
#   rr_start_game ./spintunnel                       runs ./spintunnel
#   rr_start_game /b/spintunnel apitrace trace -o F  runs apitrace trace -o F /b/spintunnel
rr_start_game() {
    local game=$1
    shift
    rr_start "$@" "$game"
    RR_GAME_TITLE=$game
}

# rr_start_group COMMAND...: one more process group beside the watched one, with the caller's own
# redirections; its pid in RR_STARTED_PID. The EXIT trap stops it.
rr_start_group() {
    setsid "$@" &
    RR_STARTED_PID=$!
    RR_GROUPS+=("$RR_STARTED_PID")
}

rr_game_running() {
    rr_running "$RR_GAME_PID"
}

# rr_exit_kind STATUS: how a process ended, in words.
rr_exit_kind() {
    if (($1 > 128)); then
        printf 'signal %d (%s)' $(($1 - 128)) "$(kill -l $(($1 - 128)) 2>/dev/null)"
    else
        printf 'exit status %d' "$1"
    fi
}

# rr_wait_window [TITLE [PID [SECONDS]]]: waits at most SECONDS (60) for a visible window titled
# exactly TITLE (the watched game's by default) and sets RR_WID. A process PID (the watched game's
# by default) that ends before its window shows is reported at once, with how it ended, rather than
# at the deadline.
rr_wait_window() {
    local title=${1:-$RR_GAME_TITLE} pid=${2:-$RR_GAME_PID} pattern status
    pattern=$(printf '%s' "$title" | sed 's/[][\.*^$+?(){}|]/\\&/g')
    rr_deadline "${3:-60}"
    while :; do
        RR_WID=$(timeout 10 xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -n 1) || true
        [[ -n $RR_WID ]] && break
        if [[ -n $pid ]] && ! rr_running "$pid"; then
            status=0
            wait "$pid" || status=$?
            [[ $pid == "$RR_GAME_PID" ]] && RR_GAME_PID=
            rr_running "$RR_XVFB_PID" || rr_log "Xvfb on $DISPLAY is gone as well"
            rr_fail "$title ended with $(rr_exit_kind "$status") before showing a window"
        fi
        ((SECONDS < RR_DEADLINE)) || rr_fail "no visible window titled '$title' within $RR_SPAN s"
        sleep 0.1
    done
    rr_log "window $RR_WID is mapped"
}

# rr_wait_pid PID SECONDS: waits at most SECONDS for a process started in the background to end;
# its exit status in RR_STATUS.
rr_wait_pid() {
    local pid=$1
    rr_deadline "$2"
    while rr_running "$pid"; do
        ((SECONDS < RR_DEADLINE)) || rr_fail "process $pid still running after $RR_SPAN s"
        sleep 0.1
    done
    RR_STATUS=0
    wait "$pid" || RR_STATUS=$?
}

# Sends keys to the game's window. The quit key may destroy the window while xdotool still
# sends the release, so the caller decides whether a failure here matters.
rr_key() {
    timeout 20 xdotool key --window "$RR_WID" "$@" 2>>"$RR_WORK/xdotool.log"
}

rr_screenshot() {
    timeout 30 import -window "$RR_WID" "png:$1" 2>>"$RR_WORK/import.log" ||
        rr_fail "could not take a screenshot of window $RR_WID"
}

rr_window_digest() {
    timeout 20 import -window "$RR_WID" -depth 8 rgb:- 2>>"$RR_WORK/import.log" | md5sum | cut -d' ' -f1
}

# Waits until the window's picture has changed COUNT times, so the game has swapped at least
# COUNT more frames. It reads input between frames: of the frames after a key sent before this
# call, the first may have been under way already, the other COUNT - 1 were drawn after it.
rr_wait_frames() {
    local count=$1 seen=0 last now status
    rr_deadline 60
    last=$(rr_window_digest)
    while ((seen < count)); do
        ((SECONDS < RR_DEADLINE)) || rr_fail "the window changed only $seen of $count times within $RR_SPAN s"
        if ! rr_game_running; then
            status=0
            wait "$RR_GAME_PID" || status=$?
            rr_fail "the game ended with $(rr_exit_kind "$status") while it should have been drawing"
        fi
        now=$(rr_window_digest)
        if [[ -n $now && $now != "$last" ]]; then
            seen=$((seen + 1))
            last=$now
        else
            sleep 0.05
        fi
    done
}

# Pictures are measured by one helper over Pillow (measure_png.py), never by parsing an image
# tool's text: ImageMagick 7 prints more around its -fx figures than 6 did. A measurement that
# fails says why in measure.log and comes back as no number, which rr_num_gt reports.
rr_measure() {
    "$RR_PYTHON" "$RR_SUPPORT/measure_png.py" "$@" 2>>"$RR_WORK/measure.log"
}

# rr_share_where IMAGE EXPR [AREA]: share (0..1) of the picture, cut to AREA (WxH+X+Y) and scaled
# down to a quarter by averaging 4 x 4 blocks, whose pixels satisfy a Python expression over the
# channels r, g and b (0..1).
rr_share_where() {
    rr_measure share "$1" "${3:--}" "$2"
}

# rr_nonblack_share IMAGE [AREA]: share of the pixels that are not exactly black.
rr_nonblack_share() {
    rr_measure nonblack "$@"
}

# rr_mean_brightness IMAGE: mean grey level, 0..1.
rr_mean_brightness() {
    rr_measure brightness "$1"
}

# rr_num_gt A B: true if the decimal A is greater than B. A measurement that came back as no
# number at all means a tool failed, which ends the test.
rr_num_gt() {
    local n
    for n in "$1" "$2"; do
        [[ $n =~ ^-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$ ]] || rr_fail "not a measurement: '$n' (see $RR_WORK/*.log)"
    done
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > b + 0) }'
}

# rr_wait_share_above IMAGE SHARE LIMIT: takes screenshots into IMAGE until its non-black share
# exceeds SHARE, for at most LIMIT seconds; sets RR_SHARE to the last measurement.
rr_wait_share_above() {
    local image=$1 want=$2
    rr_deadline "$3"
    while :; do
        rr_screenshot "$image"
        RR_SHARE=$(rr_nonblack_share "$image")
        rr_num_gt "$RR_SHARE" "$want" && return 0
        rr_game_running || rr_fail "the game exited while the window showed a non-black share of $RR_SHARE"
        ((SECONDS < RR_DEADLINE)) ||
            rr_fail "the non-black share stayed at $RR_SHARE (want > $want) for $RR_SPAN s"
        sleep 0.2
    done
}

# Waits at most LIMIT seconds for the watched game to end and sets RR_EXIT_STATUS.
rr_wait_exit() {
    rr_deadline "$1"
    while rr_game_running; do
        ((SECONDS < RR_DEADLINE)) || rr_fail "the game was still running $RR_SPAN s after it was told to quit"
        sleep 0.1
    done
    RR_EXIT_STATUS=0
    wait "$RR_GAME_PID" || RR_EXIT_STATUS=$?
    RR_GAME_PID=
}

# rr_wait_exit_drawing STALL: waits for the watched game to end for as long as it keeps drawing (its
# window, RR_WID, changes at least once every STALL seconds), within the test's budget: a slow
# machine makes it slower, not wrong. Sets RR_EXIT_STATUS.
rr_wait_exit_drawing() {
    local stall=$1 last now changed=$SECONDS
    rr_deadline $((RR_END - SECONDS))
    last=$(rr_window_digest) || true
    while rr_game_running; do
        ((SECONDS < RR_DEADLINE)) || rr_fail "the game was still drawing when the test's budget ran out"
        ((SECONDS - changed < stall)) || rr_fail "the game drew nothing new for $stall s"
        sleep 1
        now=$(rr_window_digest) || true
        if [[ -n $now && $now != "$last" ]]; then
            last=$now
            changed=$SECONDS
        fi
    done
    RR_EXIT_STATUS=0
    wait "$RR_GAME_PID" || RR_EXIT_STATUS=$?
    RR_GAME_PID=
}
