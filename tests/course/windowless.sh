#!/usr/bin/env bash
# spintunnel-course plays a recording with no display and no GL library: it answers --help as every
# program of the game does, its digests are the game's course (the same input twice gives the same
# lines; one input changed at one frame changes them from that frame on and not before), it refuses
# bad input as the capture tool does, and it stops at a recording's quit key with status 42.
#
# usage: windowless.sh COURSE CAPTURE GAME SOURCE_DIR
set -uo pipefail
course=${1:?usage: $0 COURSE CAPTURE GAME SOURCE_DIR}
capture=${2:?}
game=${3:?}
source_dir=${4:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
# Every run here has no display to find, whatever the machine has.
play() { env -u DISPLAY -u WAYLAND_DISPLAY "$course" "$@"; }

for program in "$course" "$capture" "$game"; do
    name=$(basename "$program")
    status=0
    env -u DISPLAY "$program" --help >"$work/help.out" 2>"$work/help.err" || status=$?
    check "$name --help: status 0" [ "$status" -eq 0 ]
    check "$name --help: its usage on standard output, nothing on standard error" \
        bash -c "grep -q '^usage: $name' '$work/help.out' && [ ! -s '$work/help.err' ]"
done

check "no GL, GLU, GLUT or X library is linked" \
    bash -c "! ldd '$course' | grep -E 'lib(GL|GLU|glut|X11|OpenGL|GLX|EGL)[.-]'"

busy=$source_dir/tests/capture/inputs/busy.txt
status=0
play --frames 400 --input "$busy" --digests "$work/a.txt" --sound-events "$work/a.events" || status=$?
check "plays 400 frames with no display" [ "$status" -eq 0 ]
check "one digest line per frame, FRAME then 16 hex digits" \
    awk 'NF != 2 || $1 != NR || length($2) != 16 || $2 ~ /[^0-9a-f]/ { bad = 1 } END { exit bad || NR != 400 }' \
    "$work/a.txt"
play --frames 400 --input "$busy" --digests "$work/b.txt" --sound-events "$work/b.events"
check "the same input twice gives the same digests" cmp "$work/a.txt" "$work/b.txt"
check "and the same sounds" cmp "$work/a.events" "$work/b.events"
check "the course changes from frame to frame" \
    bash -c "[ \$(cut -d' ' -f2 '$work/a.txt' | sort -u | wc -l) -eq 400 ]"

# One input changed at frame 100: z (spin one way) for x (the other way).
sed 's/^100 key x$/100 key z/' "$busy" >"$work/changed.txt"
check "the changed recording differs in one line" \
    bash -c "[ \$(diff '$busy' '$work/changed.txt' | grep -c '^>') -eq 1 ]"
play --frames 400 --input "$work/changed.txt" --digests "$work/c.txt"
check "frames before the changed input keep their digests" \
    cmp <(head -n 99 "$work/a.txt") <(head -n 99 "$work/c.txt")
check "every frame from the changed input on has another digest" \
    awk 'NR == FNR { d[$1] = $2; next } $1 >= 100 && d[$1] == $2 { bad = 1 } END { exit bad }' \
    "$work/a.txt" "$work/c.txt"

# Checkpoints, made here from the course's own digests (each a 64-bit digest whose two halves,
# XORed, are the checkpoint's 8 hex digits): a recording on its course is told nothing and writes
# the same digests as without them; one input moved by a frame is told in one line, naming the
# first checkpoint after it, and the files written are what the moved recording writes without them.
steady=$source_dir/tests/capture/inputs/steady_minute.txt
play --frames 1300 --input "$steady" --digests "$work/steady.txt" \
    --sound-events "$work/steady.events"
fold() { printf '%08x' $((0x${1:0:8} ^ 0x${1:8:8})); }
{
    cat "$steady"
    for frame in 600 1200; do
        echo "$frame check $(fold "$(awk -v f=$frame '$1 == f { print $2 }' "$work/steady.txt")")"
    done
} >"$work/checked.txt"
status=0
play --frames 1300 --input "$work/checked.txt" --digests "$work/checked.digests" \
    --sound-events "$work/checked.events" 2>"$work/checked.err" || status=$?
check "a recording on its course: status 0, nothing said" \
    bash -c "[ $status -eq 0 ] && [ ! -s '$work/checked.err' ]"
check "a recording on its course: the same digests and sounds as without its checkpoints" \
    bash -c "cmp '$work/steady.txt' '$work/checked.digests' &&
        cmp '$work/steady.events' '$work/checked.events'"
moved_from=$(awk '$1 > 600 && $2 == "key" && ($3 == "z" || $3 == "x") { print $1; exit }' \
    "$steady")
awk -v from="$moved_from" '$1 == from && $2 == "key" && !done { $1 = from + 1; done = 1 } 1' \
    "$work/checked.txt" >"$work/moved.txt"
grep -v ' check ' "$work/moved.txt" >"$work/moved_old.txt"
status=0
play --frames 1300 --input "$work/moved.txt" --digests "$work/moved.digests" \
    --sound-events "$work/moved.events" 2>"$work/moved.err" || status=$?
play --frames 1300 --input "$work/moved_old.txt" --digests "$work/moved_old.digests" \
    --sound-events "$work/moved_old.events"
check "a moved input: status 0, and one line names the first checkpoint after it" \
    bash -c "[ $status -eq 0 ] && [ \"\$(cat '$work/moved.err')\" = 'spintunnel-course: the replay left its \
recorded course at frame 1200 (recorded by another build?)' ]"
check "a moved input: the files written are what the recording without checkpoints writes" \
    bash -c "cmp '$work/moved.digests' '$work/moved_old.digests' &&
        cmp '$work/moved.events' '$work/moved_old.events'"
# Every Kth frame's digest and the last one's, exactly as the full list has them: 400 frames by 7
# are frames 7 to 399 and 400; by 1, all.
for every in 7 1; do
    play --frames 400 --input "$busy" --digests "$work/every$every.txt" --digest-every "$every"
    check "--digest-every $every: the frames it divides and the last, as in the full list" \
        cmp "$work/every$every.txt" <(awk -v k="$every" '$1 % k == 0 || $1 == 400' "$work/a.txt")
done
status=0
play --frames 1000 --input "$source_dir/tests/capture/inputs/recorded_quit.txt" \
    --digests "$work/q7.txt" --digest-every 7 || status=$?
check "--digest-every 7 with the quit key: the last frame before it ends the list" \
    bash -c "[ $status -eq 42 ] && [ \"\$(tail -n 1 '$work/q7.txt' | cut -d' ' -f1)\" = \
        \$(awk '\$3 == \"q\" { print \$1 - 1 }' '$source_dir/tests/capture/inputs/recorded_quit.txt') ]"

# A file that cannot be written whole (here, past a size limit the run is held to) is one line with
# the file and the reason and a failure status, never a short file.
status=0
(
    trap '' XFSZ
    ulimit -f 4
    exec env -u DISPLAY "$course" --frames 400 --input "$busy" --digests "$work/limited.txt"
) 2>"$work/limited.err" || status=$?
check "digests that cannot be written: status 1" [ "$status" -eq 1 ]
check "digests that cannot be written: one line with the file and the reason" \
    grep -qx "spintunnel-course: cannot write $work/limited.txt: File too large" "$work/limited.err"
check "digests that cannot be written: no short file left" \
    bash -c "[ ! -e '$work/limited.txt' ] && [ ! -e '$work/limited.txt.part' ]"

# Bad input, as the capture tool refuses it: one line naming the file (and the line), status 2.
printf '10 key z\n11 key zz\n' >"$work/malformed.txt"
for case in "malformed|$work/malformed.txt|spintunnel-course: $work/malformed.txt:2: unknown key 'zz'" \
    "missing|$work/none.txt|spintunnel-course: cannot read $work/none.txt: No such file or directory"; do
    IFS='|' read -r what file said <<<"$case"
    status=0
    play --frames 10 --input "$file" >"$work/bad.out" 2>"$work/bad.err" || status=$?
    check "a $what input file: status 2" [ "$status" -eq 2 ]
    check "a $what input file: one line naming it" \
        bash -c "[ \"\$(cat '$work/bad.err')\" = \"$said\" ]"
done
status=0
play --frames x 2>"$work/bad.err" || status=$?
check "a bad option value: status 2 and one line" \
    bash -c "[ $status -eq 2 ] && [ \$(wc -l <'$work/bad.err') -eq 1 ] &&
        grep -qx \"spintunnel-course: --frames takes a whole number from 1 up, not 'x'\" '$work/bad.err'"

# The recording's quit key is carried out as in the game: no frame after it, status 42.
status=0
play --frames 1000 --input "$source_dir/tests/capture/inputs/recorded_quit.txt" \
    --digests "$work/q.txt" || status=$?
quit_frame=$(awk '$2 == "key" && $3 == "q" { print $1; exit }' \
    "$source_dir/tests/capture/inputs/recorded_quit.txt")
check "the quit key ends the course with status 42" [ "$status" -eq 42 ]
check "the last frame written is the one before the quit key's" \
    bash -c "[ \"\$(tail -n 1 '$work/q.txt' | cut -d' ' -f1)\" = $((quit_frame - 1)) ]"

((failures == 0)) || { echo "$failures checks failed" >&2; exit 1; }
echo "ok: all checks passed"
