#!/usr/bin/env bash
# --fullscreen: the window takes the whole screen (1024 x 768 here, with no window manager), the
# picture fills it, as the viewport follows the new size, and the game plays and quits as ever.
#
# usage: fullscreen.sh GAME_DIR

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
rr_begin 150
cd "${1:?usage: $0 GAME_DIR}" || rr_fail "no game folder $1"
[[ -x spintunnel ]] || rr_fail "no spintunnel in $PWD"

readonly SCREEN_WIDTH=1024 SCREEN_HEIGHT=768

rr_start_display
rr_start ./spintunnel --fullscreen
rr_wait_window ./spintunnel

# geometry: "X Y WIDTH HEIGHT" of the game's window on the screen.
geometry() {
    xwininfo -id "$RR_WID" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
rr_deadline 30
while [[ $(geometry) != "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT" ]]; do
    ((SECONDS < RR_DEADLINE)) || rr_fail "the window is at '$(geometry)', not the whole screen"
    rr_game_running || rr_fail "the game exited before going full screen"
    sleep 0.1
done
rr_log "the window covers the screen: $(geometry)"

# A viewport left at 640 x 480 would draw only the bottom-left part and leave the rest untouched.
# The game takes the new size between two frames, and on a busy machine the frames already under
# way when the window grew still show the old one: wait for a picture that fills the screen.
filled() {
    local area lit
    rr_screenshot "$RR_WORK/full.png"
    size=$(rr_measure size "$RR_WORK/full.png")
    [[ $size == "PNG $SCREEN_WIDTH $SCREEN_HEIGHT" ]] || rr_fail "the picture is '$size', not a $SCREEN_WIDTH x $SCREEN_HEIGHT PNG"
    shares=
    for area in 384x288+640+0 384x288+0+0 384x288+640+480; do
        lit=$(rr_nonblack_share "$RR_WORK/full.png" "$area")
        shares+=" $area:$lit"
        rr_num_gt "$lit" 0.3 || return 1
    done
}
rr_wait_frames 1
readonly FILL_SECONDS=60
fill_deadline=$((SECONDS + FILL_SECONDS))
until filled; do
    ((SECONDS < fill_deadline)) || rr_fail "areas beyond 640 x 480 stay dark for $FILL_SECONDS s ($shares): the picture does not fill the screen"
    rr_game_running || rr_fail "the game exited in full screen"
    rr_wait_frames 1
done
rr_log "the picture fills the screen:$shares"

# Still a game: it reads keys and draws on, and quits with 42.
rr_key z || rr_fail "xdotool could not send z"
rr_wait_frames 3
rr_key q
rr_wait_exit 30
[[ $RR_EXIT_STATUS == 42 ]] || rr_fail "q ended the game with status $RR_EXIT_STATUS, expected 42"
rr_log "q ended the full-screen game with status 42"
rr_pass
