#!/usr/bin/env bash
# The capture tool's soundtrack is the game's sound, step for step: the same bytes on every run,
# sound starting in exactly the step of each effect the game asked for, placed where it happened,
# never clipping, and the pictures untouched by it.
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
capture_test_setup 300 "$@"

readonly INPUT=$CAPTURE_TEST_DIR/inputs/busy.txt
readonly FRAMES=400
readonly PICTURE_FRAMES=(145 162 300) # shots in flight, a burst at the left edge, many orbs
readonly QUIET=0.0001                 # RMS below this is silence

pictures_for_run() {
    local frame
    for frame in "${PICTURE_FRAMES[@]}"; do
        printf -- '--shot %s:%s/%s-frame%s.png ' "$frame" "$WORK" "$1" "$frame"
    done
}

for run in heard1 heard2; do
    # shellcheck disable=SC2046 # the picture options are meant to split into words
    run_capture "$run" --frames $FRAMES --input "$INPUT" --audio "$WORK/$run.wav" \
        --sound-events "$WORK/$run.events" $(pictures_for_run $run)
    check "$run ends normally" exited_with 0
done
# shellcheck disable=SC2046
run_capture silent --frames $FRAMES --input "$INPUT" $(pictures_for_run silent)
check "the run without sound ends normally" exited_with 0

check "two runs write the same soundtrack, byte for byte" cmp "$WORK/heard1.wav" "$WORK/heard2.wav"
check "and the same effects" cmp "$WORK/heard1.events" "$WORK/heard2.events"
for frame in "${PICTURE_FRAMES[@]}"; do
    check "frame $frame's picture is the same with a soundtrack or without" \
        cmp "$WORK/heard1-frame$frame.png" "$WORK/silent-frame$frame.png"
done

events=$WORK/heard1.events
check "every event line is FRAME EFFECT PAN GAIN, in frame order, within the frames drawn" \
    awk -v last=$FRAMES 'NF != 4 || $1 < prev || $1 < 1 || $1 > last ||
        $2 !~ /^(shot|burst|green-arrival|red-arrival)$/ || $3 < -1 || $3 > 1 || $4 < 0 || $4 > 1 {
        print "  bad line " NR ": " $0 > "/dev/stderr"; bad = 1 } { prev = $1 } END { exit bad }' \
    "$events"
for effect in shot burst green-arrival red-arrival; do
    check "the course asks for a $effect" grep -q " $effect " "$events"
done

steps=$WORK/steps.txt
if ! python3 "$CAPTURE_TEST_DIR/wav_steps.py" "$WORK/heard1.wav" >"$steps"; then
    die "the soundtrack is not 16-bit stereo at 48 kHz in whole steps"
fi
check "the soundtrack holds exactly one step of samples for each of the $FRAMES frames" \
    holds "$(wc -l <"$steps") == $FRAMES"
check "the mix never reaches full scale" holds "$(awk '$4 > m { m = $4 } END { print m + 0 }' "$steps") < 0.97"

# Sound starts in the step of an event and in no other: every step that sounds after a silent one
# is a step the game asked for something in, and every event after a silent step is heard in its
# own step.
check "every step where sound starts from silence has an event" \
    awk -v quiet=$QUIET 'NR == FNR { asked[$1] = 1; next }
        { loud = $2 > quiet || $3 > quiet
          if (loud && !was && !asked[$1]) { print "  step " $1 " sounds with no event" > "/dev/stderr"; bad = 1 }
          was = loud }
        END { exit bad }' "$events" "$steps"
check "every event after silence sounds in its own step, not before" \
    awk -v quiet=$QUIET 'NR == FNR { asked[$1] = 1; next }
        { loud[$1] = $2 > quiet || $3 > quiet }
        END { for (f in asked) { if (!loud[f - 1] && !loud[f]) { print "  step " f " is silent" > "/dev/stderr"; bad = 1 }
                                 if (!loud[f - 1]) heard++ }
              if (heard < 5) { print "  only " heard " events after silence" > "/dev/stderr"; bad = 1 }
              exit bad }' "$events" "$steps"

# An event heard alone, placed hard to one side, is louder in that side's channel.
check "effects placed far left or right are louder on their side" \
    awk -v quiet=$QUIET 'NR == FNR { if ($3 < -0.9 || $3 > 0.9) side[$1] = $3; asked[$1]++; next }
        { left[$1] = $2; right[$1] = $3 }
        END { for (f in side) { if (asked[f] > 1 || left[f - 1] > quiet || right[f - 1] > quiet) continue
                                n++
                                if (side[f] < 0 ? left[f] < 3 * right[f] : right[f] < 3 * left[f]) {
                                    print "  step " f ": pan " side[f] ", left " left[f] ", right " right[f] > "/dev/stderr"; bad = 1 } }
              if (n < 2) { print "  only " n " such events" > "/dev/stderr"; bad = 1 }
              exit bad }' "$events" "$steps"

# A burst on the left of the screen sounds on the left. The first orb is fired at with the world
# turned 86 degrees, which puts it under the ship, then the world turns to 0 (the orb at the left
# edge) or to 172 (the right edge) while the shot flies. Where the burst is drawn is read from the
# picture of its frame: the orb's green is the only green on the screen.
for turn in 0 172; do
    printf '1 key t\n182 motion -86 0\n182 key space\n183 motion %d 0\n' $((-turn)) >"$WORK/turn$turn.txt"
    run_capture "turn$turn" --frames 240 --input "$WORK/turn$turn.txt" --audio "$WORK/turn$turn.wav" \
        --sound-events "$WORK/turn$turn.events"
    check "the course turned to $turn ends normally" exited_with 0
    burst=$(awk '$2 == "burst" { print $1; exit }' "$WORK/turn$turn.events")
    if [[ -z $burst ]]; then
        check "the course turned to $turn hits the orb" false
        continue
    fi
    run_capture "turn$turn-picture" --frames "$burst" --input "$WORK/turn$turn.txt" \
        --shot "$burst:$WORK/turn$turn.png"
    drawn_x=$(green_pixels "$WORK/turn$turn.png" 320 240 $WINDOW_HEIGHT | awk '{ print $2 }')
    read -r left right < <(python3 "$CAPTURE_TEST_DIR/wav_steps.py" "$WORK/turn$turn.wav" |
        awk -v f="$burst" '$1 == f { print $2, $3 }')
    if ((turn == 0)); then
        check "turned to 0, the burst is drawn left of centre (x $drawn_x)" holds "$drawn_x < 300"
        check "and sounds on the left (left $left, right $right)" holds "$left > 3 * $right"
    else
        check "turned to 172, the burst is drawn right of centre (x $drawn_x)" holds "$drawn_x > 340"
        check "and sounds on the right (left $left, right $right)" holds "$right > 3 * $left"
    fi
done

# The soundtrack follows the frames drawn, not the clock: paced to 30 a second, the same bytes.
run_capture paced --frames 120 --input "$INPUT" --audio "$WORK/paced.wav" --fps 30
check "a paced run ends normally" exited_with 0
run_capture fast --frames 120 --input "$INPUT" --audio "$WORK/fast.wav"
check "the soundtrack is the same at 30 frames a second as flat out" \
    cmp "$WORK/paced.wav" "$WORK/fast.wav"

# A recorded m reaches the capture tool's sound as it reaches the game's own: muted from the first
# frame, the soundtrack is silence while the course, and the sounds it asks for, stay the same.
{
    echo "1 key m"
    cat "$INPUT"
} >"$WORK/muted-input.txt"
run_capture muted --frames $FRAMES --input "$WORK/muted-input.txt" --audio "$WORK/muted.wav" \
    --sound-events "$WORK/muted.events"
check "a muted run ends normally" exited_with 0
check "the muted run asks for the same sounds" cmp "$WORK/heard1.events" "$WORK/muted.events"
if python3 "$CAPTURE_TEST_DIR/wav_steps.py" "$WORK/muted.wav" >"$WORK/muted-steps.txt"; then
    check "muted by the recording's m, every step is silent" \
        awk -v quiet=$QUIET '$2 > quiet || $3 > quiet { bad = 1 } END { exit bad || NR != '$FRAMES' }' \
        "$WORK/muted-steps.txt"
else
    check "the muted soundtrack reads as whole steps" false
fi

run_capture unwritable --frames 10 --audio /nonexistent/folder/out.wav
check "a soundtrack that cannot be written is refused before the run" exited_with 2
finish
