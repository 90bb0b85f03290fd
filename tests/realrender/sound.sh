#!/usr/bin/env bash
# The live game's sound, through openal-soft's wave writer instead of a sound card: silent without
# --sound (no device is even opened), a shot heard when the player fires, nothing heard after m or
# at volume 0, and with no device at all, or one with too few sources for the voices, one line
# saying so while the game plays on and q still ends it with 42. Bad volumes are refused before
# any window.
#
# usage: sound.sh GAME_DIR

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
rr_begin 240
cd "${1:?usage: $0 GAME_DIR}" || rr_fail "no game folder $1"
[[ -x spintunnel ]] || rr_fail "no spintunnel in $PWD"
rr_require_tools python3

for volume in 101 x -1; do
    status=0
    ./spintunnel --volume "$volume" >/dev/null 2>"$RR_WORK/volume.err" || status=$?
    [[ $status == 2 ]] || rr_fail "--volume $volume gave status $status, expected 2"
done
status=0
./spintunnel --volume >/dev/null 2>"$RR_WORK/volume.err" || status=$?
[[ $status == 2 ]] || rr_fail "--volume with no value gave status $status, expected 2"
rr_log "--volume 101, x, -1 and none are refused with status 2"

rr_start_display

# A shot at full gain plays at the shot's own level times the volume; the farthest arrivals, which
# may sound in any run, stay well under this.
readonly SHOT_HEARD=0.08
readonly NOTHING=0.0001

# Starts ./spintunnel with WORDS, titled ./spintunnel as rr_wait_window expects.
start_spintunnel() {
    rr_start ./spintunnel "$@"
    RR_GAME_TITLE=./spintunnel
}

# play NAME FIRE_KEYS GAME_WORDS...: one game writing its sound to NAME.wav; the keys go first,
# then three shots, then q. The file is whole once the game has closed its device, at exit.
play() {
    local name=$1 keys=$2
    shift 2
    local wav=$RR_WORK/$name.wav
    printf '[wave]\nfile=%s\n' "$wav" >"$RR_WORK/$name.conf"
    export ALSOFT_DRIVERS=wave ALSOFT_CONF=$RR_WORK/$name.conf
    start_spintunnel "$@"
    unset ALSOFT_DRIVERS ALSOFT_CONF
    rr_wait_window
    rr_wait_frames 2
    if [[ -n $keys ]]; then
        # shellcheck disable=SC2086 # the keys are meant to split into words
        rr_key $keys || rr_fail "xdotool could not send $keys"
        rr_wait_frames 2
    fi
    local shot
    for shot in 1 2 3; do
        rr_key space || rr_fail "xdotool could not send space"
        rr_wait_frames 3
    done
    rr_key q
    rr_wait_exit 30
    [[ $RR_EXIT_STATUS == 42 ]] || rr_fail "$name: q ended the game with status $RR_EXIT_STATUS"
    if [[ -e $wav ]]; then
        python3 "$RR_HERE/wav_peak.py" "$wav" >"$RR_WORK/$name.peak" ||
            rr_fail "$name: the wave writer's file cannot be read"
        read -r PEAK LENGTH <"$RR_WORK/$name.peak"
        rr_log "$name: peak $PEAK over $LENGTH s"
    else
        PEAK=none
        rr_log "$name: no sound file"
    fi
}

play silent ""
[[ $PEAK == none ]] || rr_fail "without --sound the game opened a sound device (peak $PEAK)"

play heard "" --sound
rr_num_gt "$PEAK" "$SHOT_HEARD" || rr_fail "with --sound the shots were not heard: peak $PEAK"

play muted "m" --sound
rr_num_gt "$SHOT_HEARD" "$PEAK" || rr_fail "after m the shots were still heard: peak $PEAK"

play volume0 "" --sound --volume 0
rr_num_gt "$NOTHING" "$PEAK" || rr_fail "at volume 0 something was heard: peak $PEAK"

# plays_silent NAME LINE: a game whose sound will not start says so in LINE, its one line of
# output, and plays on: it draws, fires, and q still ends it with 42. openal-soft's own log shows
# whether the game left anything for the library to clean up (sources, buffers, a context or a
# device it never closed).
plays_silent() {
    local name=$1 line=$2 said
    export ALSOFT_LOGLEVEL=2 ALSOFT_LOGFILE=$RR_WORK/$name.openal.log
    start_spintunnel --sound
    unset ALSOFT_DRIVERS ALSOFT_CONF ALSOFT_LOGLEVEL ALSOFT_LOGFILE
    rr_wait_window
    rr_wait_frames 3
    rr_key space
    rr_wait_frames 2
    rr_key q
    rr_wait_exit 30
    [[ $RR_EXIT_STATUS == 42 ]] || rr_fail "$name: q gave status $RR_EXIT_STATUS"
    said=$(grep -c . "$RR_WORK/game.log")
    # openal-soft 1.24 (Debian 13) makes sources as they are asked for, whatever its configured
    # limit: there the game rightly opens its sound and says nothing. OpenAlPlayerSetUp refuses
    # the voices through the library itself on every release.
    if [[ $name == four-sources && $said == 0 ]] &&
        ! grep -q 'source limit' "$RR_WORK/$name.openal.log"; then
        rr_log "$name: this openal-soft makes sources past its configured limit; not tried here"
        limit_ignored=1
        return
    fi
    grep -qxF "$line" "$RR_WORK/game.log" && [[ $said == 1 ]] ||
        rr_fail "$name: the game should say '$line' in one line, said: $(cat "$RR_WORK/game.log")"
    [[ -e $RR_WORK/$name.openal.log ]] || rr_fail "$name: openal-soft wrote no log"
    if grep -E 'Deleted|Releasing context|not closed' "$RR_WORK/$name.openal.log"; then
        rr_fail "$name: the game left openal-soft the above to clean up"
    fi
    rr_log "$name: one line, the game played, q gave 42, nothing left behind"
}

# No driver that opens.
export ALSOFT_DRIVERS=none-such
plays_silent no-device 'spintunnel: no sound device; playing silent'

# A device that opens but has room for only 4 sources, not the 8 voices: the set-up fails part-way,
# after the context and the effects' buffers are made.
printf '[general]\nsources = 4\n' >"$RR_WORK/four-sources.conf"
export ALSOFT_DRIVERS=null ALSOFT_CONF=$RR_WORK/four-sources.conf
plays_silent four-sources \
    'spintunnel: the sound device has no room for 8 voices (alGenSources: AL_OUT_OF_MEMORY); playing silent'
[[ -n ${limit_ignored:-} ]] || grep -q 'Exceeding 4 source limit' "$RR_WORK/four-sources.openal.log" ||
    rr_fail "four sources: openal-soft did not refuse the voices: $(cat "$RR_WORK/four-sources.openal.log")"
rr_pass
