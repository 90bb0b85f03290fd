#!/usr/bin/env bash
# --fps holds the game to a steady rate and changes nothing it draws: the capture tool paced at 30
# frames a second keeps to that rate and its intervals stay even; the same scripted game traced
# with and without pacing makes the same GL calls; the live game keeps to its --fps, lets GLUT's
# own options through and says in one line when --vsync cannot be had; bad options are refused
# with their name and status 2 before any window is opened.
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
capture_test_setup 420 "$@"

# --- bad options, with no display at all: refused before any window is tried
bad_option() { # EXPECTED_MESSAGE ARGS...
    local expected=$1 status=0
    shift
    env -u DISPLAY "$GAME" "$@" >"$WORK/bad.out" 2>"$WORK/bad.err" || status=$?
    check "'$*' gives status 2" [ "$status" -eq 2 ]
    check "'$*' says: $expected" [ "$(cat "$WORK/bad.err")" = "spintunnel: $expected" ]
}
bad_option "unknown option '--speed' (spintunnel --help lists the options)" --speed 3
bad_option "--fps takes whole frames per second from 1 to 1000, not '0'" --fps 0
bad_option "--fps takes whole frames per second from 1 to 1000, not '-5'" --fps -5
bad_option "--fps takes whole frames per second from 1 to 1000, not '60x'" --fps 60x
bad_option "--fps needs a value: frames per second, from 1 to 1000" --fps
bad_option "--vsync takes on or off, not 'maybe'" --vsync maybe
status=0
SPINTUNNEL_FPS=fast env -u DISPLAY "$GAME" >/dev/null 2>"$WORK/env.err" || status=$?
check "a bad SPINTUNNEL_FPS gives status 2 and names the variable" \
    eval '[ "$status" -eq 2 ] && grep -q "^spintunnel: SPINTUNNEL_FPS takes" "$WORK/env.err"'
status=0
env -u DISPLAY "$GAME" --help >"$WORK/help.out" 2>&1 || status=$?
check "--help needs no display and lists the options" \
    eval '[ "$status" -eq 0 ] && grep -q -- "--fps N" "$WORK/help.out" && grep -q -- "--vsync on|off" "$WORK/help.out"'
run_capture capture-bad --frames 10 --fps 1001
check "the capture tool refuses --fps 1001 with status 2" exited_with 2

# --- the capture tool at 30 frames a second: over the time the machine did not stall (the tool
# leaves out each frame that started more than a tenth of an interval after it was due, and the
# time a late frame lost by starting the schedule again), the rate within 1 % and the 99th
# percentile of the intervals between frame starts within 1.15 x 33.3 ms. The first 30 frames are
# left out: the software renderer compiles its shaders in them. A run with less than
# LEAST_COUNTED_MS left after the stalls says too little and is run again.
readonly PACED_FPS=30
readonly LEAST_COUNTED_MS=5000
load() { awk '{ printf "load average %s", $1 }' /proc/loadavg; printf ' on %s processors' "$(nproc)"; }
stat_of() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
paced_ok=0
for attempt in 1 2 3; do
    out=$WORK/paced$attempt.out
    run_capture "paced$attempt" --frames 300 --fps $PACED_FPS --stats-from 31
    exited_with 0 || die "the paced capture failed: $(cat "$WORK/paced$attempt.err")"
    rate=$(stat_of unstalled_fps "$out")
    p99=$(stat_of unstalled_interval_p99_ms "$out")
    counted=$(stat_of unstalled_ms "$out")
    echo "paced run $attempt: $rate fps and p99 interval $p99 ms over $counted ms not stalled;" \
        "$(stat_of stalls "$out") stalls took $(stat_of stalled_ms "$out") ms more; all frames:" \
        "$(stat_of achieved_fps "$out") fps; $(load)"
    if holds "$counted >= $LEAST_COUNTED_MS"; then
        paced_ok=1
        break
    fi
done
((paced_ok)) || die "the machine stalled the paced capture too often to measure its pace ($(load))"
check "--fps $PACED_FPS: rate within 1 % over the frames not stalled ($(load))" \
    holds "$rate >= $PACED_FPS * 0.99 && $rate <= $PACED_FPS * 1.01"
check "--fps $PACED_FPS: p99 interval within 1.15 x 33.3 ms over the frames not stalled" \
    holds "$p99 <= 1.15 * 1000 / $PACED_FPS"

# --- pacing changes when frames are drawn, never what they draw
run_capture_traced unpaced --frames 240 --input "$CAPTURE_TEST_DIR/inputs/busy.txt"
check "the unpaced traced run succeeds" exited_with 0
run_capture_traced paced --frames 240 --input "$CAPTURE_TEST_DIR/inputs/busy.txt" --fps 120
check "the paced traced run succeeds" exited_with 0
gl_course "$WORK/unpaced.trace" >"$WORK/unpaced.course"
gl_course "$WORK/paced.trace" >"$WORK/paced.course"
check "both runs draw 240 frames" \
    eval '[ "$(frames_in "$WORK/unpaced.trace")" -eq 240 ] && [ "$(frames_in "$WORK/paced.trace")" -eq 240 ]'
check "the course traces are not empty" [ -s "$WORK/unpaced.course" ]
check "paced and unpaced runs make the same spins, scrolls and colours" \
    cmp -s "$WORK/unpaced.course" "$WORK/paced.course"

# --- the live game at --fps 40, with GLUT's -display as its only way to the X server. Its rate is
# read from its own recording: keys it ignores, sent a second apart, carry the frames they arrived
# before; each key's time is the middle of the xdotool call that sent it. A second in which tasks
# waited for a processor more than half the time (the kernel's CPU pressure) is one the machine may
# have stalled the game in, and is not counted; the median of the seconds counted is the rate.
readonly LIVE_FPS=40
readonly LIVE_SPANS=5     # seconds counted
readonly LIVE_MOST_SPANS=30
readonly BUSY_SHARE=0.5
readonly RECORDING=$WORK/live.txt
server=$DISPLAY
SPINTUNNEL_RECORD=$RECORDING rr_start_group env -u DISPLAY "$GAME" -display "$server" \
    --fps $LIVE_FPS --vsync on >"$WORK/live.out" 2>"$WORK/live.err"
readonly LIVE_PID=$RR_STARTED_PID
rr_wait_window "$GAME" "$LIVE_PID"
now() { date +%s.%N; }
# Microseconds in which some task waited for a processor, since boot; 0 where the kernel does not
# say, and then every second counts.
cpu_waited() { awk '$1 == "some" { sub("total=", "", $5); print $5; found = 1 } END { if (!found) print 0 }' /proc/pressure/cpu 2>/dev/null || echo 0; }
events() { grep -vc '^#' "$RECORDING" || true; }
stamp_of() { awk -v n="$1" '!/^#/ && NF { if (++seen == n) print $1 }' "$RECORDING"; }
wait_events() { # COUNT: until the recording holds COUNT events
    rr_deadline 30
    until (($(events) >= $1)); do
        ((SECONDS < RR_DEADLINE)) || die "the live game did not record event $1"
        sleep 0.05
    done
}
# send_key: an ignored key, its time, and the CPU pressure's count then, as "TIME WAITED_US".
send_key() {
    local before after count
    count=$(events)
    before=$(now)
    timeout 10 xdotool key a
    after=$(now)
    wait_events $((count + 1))
    awk -v a="$before" -v b="$after" -v w="$(cpu_waited)" 'BEGIN { printf "%.4f %s", (a + b) / 2, w }'
}
timeout 10 xdotool mousemove --sync 320 240 # keys go to the window under the pointer
wait_events 1
rates=()
spans=()
previous=$(send_key)
previous_event=2
for ((span = 1; ${#rates[@]} < LIVE_SPANS && span <= LIVE_MOST_SPANS; span++)); do
    # A measuring span rather than a wait for something to happen: the longer, the finer the rate.
    sleep 1
    current=$(send_key)
    event=$((previous_event + 1))
    read -r rate busy < <(awk -v p="$previous" -v c="$current" \
        -v f=$(($(stamp_of $event) - $(stamp_of $previous_event))) 'BEGIN {
            split(p, a, " "); split(c, b, " "); t = b[1] - a[1]
            printf "%.2f %.2f\n", f / t, (b[2] - a[2]) / 1e6 / t }')
    spans+=("$rate@$busy")
    holds "$busy < $BUSY_SHARE" 2>/dev/null && rates+=("$rate")
    previous=$current
    previous_event=$event
done
timeout 10 xdotool key q
rr_wait_pid "$LIVE_PID" 30
check "the live paced game ends with status 42 at q" [ "$RR_STATUS" -eq 42 ]
echo "live game at --fps $LIVE_FPS, each second's rate @ its CPU pressure: ${spans[*]}; $(load)"
# A machine so busy that too few seconds count cannot say whether the live game keeps its pace:
# the rest of the test still counts, and then the test is reported skipped, with the reason.
live_measured=0
if ((${#rates[@]} >= LIVE_SPANS)); then
    live_measured=1
    live_rate=$(printf '%s\n' "${rates[@]}" | sort -g | awk '{ r[NR] = $1 } END {
        printf "%.2f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
    # One frame's stamp and the keys' own travel time blur a second's rate by some 3 %: 5 % covers
    # it.
    check "the live game keeps to --fps $LIVE_FPS within 5 % (median $live_rate of the seconds counted; $(load))" \
        holds "$live_rate >= $LIVE_FPS * 0.95 && $live_rate <= $LIVE_FPS * 1.05"
fi
vsync_lines=$(grep -c 'vertical sync' "$WORK/live.err" || true)
check "--vsync on either works or says in one line that it cannot" \
    eval '[ "$vsync_lines" -eq 0 ] || { [ "$vsync_lines" -eq 1 ] && grep -q "^spintunnel: cannot switch vertical sync on: .*; going on as the driver has it$" "$WORK/live.err"; }'

if ((!live_measured && FAILURES == 0)); then
    RR_PASSED=1 # nothing to keep
    echo "SKIP: the machine was too busy to measure the live game's pace: only ${#rates[@]} of ${#spans[@]} seconds had a CPU pressure under $BUSY_SHARE ($(load))" >&2
    exit 77
fi
finish
