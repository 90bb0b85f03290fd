#!/usr/bin/env bash
# The live game's sound, through openal-soft's wave writer instead of a sound card: silent without
# --sound (no device is even opened), a shot heard when the player fires, nothing heard after m or
# at volume 0, and with no device at all one line saying so while the game plays on and q still
# ends it with 42. Bad volumes are refused before any window.
#
# usage: sound.sh GAME_DIR

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
rr_begin 200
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

# No driver that opens: one line, the same game, the same 42.
export ALSOFT_DRIVERS=none-such
start_spintunnel --sound
unset ALSOFT_DRIVERS
rr_wait_window
rr_wait_frames 3
rr_key space
rr_wait_frames 2
rr_key q
rr_wait_exit 30
[[ $RR_EXIT_STATUS == 42 ]] || rr_fail "with no sound device q gave status $RR_EXIT_STATUS"
said=$(grep -c . "$RR_WORK/game.log")
grep -qx 'spintunnel: no sound device; playing silent' "$RR_WORK/game.log" && [[ $said == 1 ]] ||
    rr_fail "with no sound device the game should say so in one line, said: $(cat "$RR_WORK/game.log")"
rr_log "no device: one line, the game played, q gave 42"
rr_pass
