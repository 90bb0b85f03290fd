#!/usr/bin/env bash
# The windowless door lists the same sounds, byte for byte, as the capture tool playing the same
# recording in a real window: the benchmark game, and its mirror image, whose bursts sound on both
# sides.
# shellcheck source=../capture/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../capture/checks.sh"
capture_test_setup 800 "$1" "$2"
COURSE=${3:?usage: $0 CAPTURE GAME COURSE}

compare() {
    local name=$1 input=$2 frames=$3
    run_capture "$name" --frames "$frames" --input "$input" --sound-events "$WORK/$name.capture"
    check "$name: the capture tool plays $frames frames" exited_with 0
    env -u DISPLAY "$COURSE" --frames "$frames" --input "$input" \
        --sound-events "$WORK/$name.course" 2>"$WORK/$name.course.err"
    check "$name: the windowless door lists the same sounds" \
        cmp "$WORK/$name.capture" "$WORK/$name.course"
}

compare benchmark "$CAPTURE_TEST_DIR/../../bench/game.txt" 1800
compare mirrored "$(dirname "${BASH_SOURCE[0]}")/inputs/mirrored.txt" 600
check "mirrored: bursts sound on the left and on the right" \
    awk '$2 == "burst" && $3 < -0.1 { l = 1 } $2 == "burst" && $3 > 0.1 { r = 1 } END { exit !(l && r) }' \
    "$WORK/mirrored.course"
check "the benchmark game asks for every effect" \
    bash -c "for e in shot burst green-arrival red-arrival; do grep -q \" \$e \" '$WORK/benchmark.course' || exit 1; done"

finish
