#!/usr/bin/env bash
# A recording's checkpoints: the capture tool's --record writes the recording it played with a
# checkpoint every 600 frames, and the game's own recording of the same replay is the same file;
# replayed, that recording keeps its course and nothing is said. With one input moved by one frame,
# the capture tool and the game each say once, in one line, at which checkpoint the replay left its
# course, and play on; with --strict the capture tool stops there with status 3, having written
# what it was asked to for the frames drawn. A recording from before checkpoints plays exactly the
# frames its re-recording with them plays.
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
capture_test_setup 600 "$@"

readonly OLD=$CAPTURE_TEST_DIR/inputs/steady_minute.txt
readonly FRAMES=1200 # two checkpoints: 600 and 1200

said_nothing() {
    [[ ! -s $WORK/$1.err ]] || {
        echo "  said: $(cat "$WORK/$1.err")" >&2
        return 1
    }
}
said_exactly() {
    [[ $(cat "$WORK/$1.err") == "$2" ]] || {
        echo "  said: $(cat "$WORK/$1.err")" >&2
        return 1
    }
}
events_of() { awk '$1 !~ /^#/ && NF && $2 != "check" && $1 <= '"$FRAMES" "$1"; }
check_frames() { awk '$2 == "check" { printf "%s ", $1 }' "$1"; }
# The line for the one run that is the last to draw: its frame count.
state_frame() { awk '$1 == "frame_count" { print $2 }' "$WORK/$1.out"; }

# --- an old recording, re-recorded with checkpoints
run_capture old --frames "$FRAMES" --input "$OLD" --record "$WORK/recorded.txt" --state \
    --shot "$FRAMES:$WORK/old.png"
check "an old recording plays: status 0" exited_with 0
check "an old recording: nothing said" said_nothing old
check "--record writes a checkpoint every 600 frames" \
    [ "$(check_frames "$WORK/recorded.txt")" = "600 1200 " ]
check "and every checkpoint is FRAME check and 8 hex digits" \
    awk '$2 == "check" && !(NF == 3 && length($3) == 8 && $3 !~ /[^0-9a-f]/) { bad = 1 }
        END { exit bad }' "$WORK/recorded.txt"
check "--record writes the events played, as they were" \
    cmp <(events_of "$OLD") <(events_of "$WORK/recorded.txt")

# --- the recording with checkpoints, replayed
run_capture kept --frames "$FRAMES" --input "$WORK/recorded.txt" --record "$WORK/again.txt" \
    --state --shot "$FRAMES:$WORK/kept.png" --strict
check "a recording on its course: status 0, even with --strict" exited_with 0
check "a recording on its course: nothing said" said_nothing kept
check "its re-recording is the same file" cmp "$WORK/recorded.txt" "$WORK/again.txt"
check "it plays the same game as the old recording: the same state" \
    cmp "$WORK/old.out" "$WORK/kept.out"
check "and the same last frame" cmp "$WORK/old.png" "$WORK/kept.png"

# The game's own window, recording its replay: the same checkpoints, and a quit key after them.
{
    cat "$WORK/recorded.txt"
    echo "$((FRAMES + 5)) key q"
} >"$WORK/with_quit.txt"
RUN_STATUS=0
SPINTUNNEL_RECORD=$WORK/game_recorded.txt timeout --kill-after=5 "$RUN_DEADLINE" \
    "$GAME" --replay "$WORK/with_quit.txt" >"$WORK/game_kept.out" 2>"$WORK/game_kept.err" ||
    RUN_STATUS=$?
check "the game replays it to the quit key" exited_with 42
check "the game says nothing of a kept course" said_nothing game_kept
check "the game's recording of it is the file replayed, checkpoints and all" \
    cmp "$WORK/with_quit.txt" "$WORK/game_recorded.txt"

# --- one input moved by one frame: the first spin after the first checkpoint, a frame later
moved_from=$(awk '$1 > 600 && $2 == "key" && ($3 == "z" || $3 == "x") { print $1; exit }' \
    "$WORK/recorded.txt")
awk -v from="$moved_from" '$1 == from && $2 == "key" && !done { $1 = from + 1; done = 1 } 1' \
    "$WORK/with_quit.txt" >"$WORK/moved.txt"
check "one line differs in the moved recording" \
    [ "$(diff "$WORK/with_quit.txt" "$WORK/moved.txt" | grep -c '^>')" -eq 1 ]
readonly LEFT="the replay left its recorded course at frame 1200 (recorded by another build?)"

run_capture moved --frames "$FRAMES" --input "$WORK/moved.txt" --state
check "a moved input: the capture tool plays on, status 0" exited_with 0
check "a moved input: all the frames drawn" [ "$(state_frame moved)" = "$FRAMES" ]
check "a moved input at $moved_from: one line names the checkpoint after it" \
    said_exactly moved "spintunnel-capture: $LEFT"

run_capture strict --frames "$((FRAMES + 3))" --input "$WORK/moved.txt" --state --strict \
    --frame-times "$WORK/strict.times"
check "--strict: status 3" exited_with 3
check "--strict: the same one line" said_exactly strict "spintunnel-capture: $LEFT"
check "--strict: stops at the checkpoint missed" [ "$(state_frame strict)" = "$FRAMES" ]
check "--strict: writes what it was asked to, for the frames drawn" \
    [ "$(wc -l <"$WORK/strict.times")" -eq "$FRAMES" ]

RUN_STATUS=0
timeout --kill-after=5 "$RUN_DEADLINE" "$GAME" --replay "$WORK/moved.txt" \
    >"$WORK/game_moved.out" 2>"$WORK/game_moved.err" || RUN_STATUS=$?
check "a moved input: the game plays on to the quit key" exited_with 42
check "a moved input: the game says so once, in one line" \
    said_exactly game_moved "spintunnel: $LEFT"

finish
