#!/usr/bin/env bash
# Without a display to open, the game says so in its own words, on one line that tells the player
# what to do, and ends with status 1: an ordinary exit (not a signal), no window, no hang.
#
# usage: no_display.sh GAME   (the spintunnel program)

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
rr_begin 40
game=${1:?usage: $0 GAME}
[[ -x $game ]] || rr_fail "no game at $game"
cd "$(dirname "$game")" || rr_fail "no game folder"

# A display number that no server on this machine owns: no socket, no lock file.
absent=999
while [[ -e /tmp/.X11-unix/X$absent || -e /tmp/.X$absent-lock ]]; do
    absent=$((absent + 1))
done

# name | how DISPLAY is set for the run
cases=(
    "unset|env -u DISPLAY|spintunnel: no display to open a window on (DISPLAY is unset); play in a desktop session, or in a browser with make play-web"
    "nowhere|env DISPLAY=:$absent|spintunnel: cannot open the display ':$absent' (no X server answers there); play in a desktop session, or in a browser with make play-web"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name how_words said <<<"$entry"
    read -r -a how <<<"$how_words"
    status=0
    "${how[@]}" timeout --kill-after=5 20 "$game" >"$RR_WORK/$name.out" 2>"$RR_WORK/$name.err" ||
        status=$?
    message=$(head -c 300 "$RR_WORK/$name.err")
    rr_log "$name: $(rr_exit_kind $status), said: $message"
    ((status != 124 && status != 137)) || rr_fail "$name: the game was still running after 20 s"
    ((status < 128)) || rr_fail "$name: the game was ended by $(rr_exit_kind $status)"
    ((status == 1)) || rr_fail "$name: the game ended with status $status, not 1"
    [[ $(cat "$RR_WORK/$name.err") == "$said" ]] ||
        rr_fail "$name: standard error is not the one line '$said' but: '$message'"
done
rr_pass
