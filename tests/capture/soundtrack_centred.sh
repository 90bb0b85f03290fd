#!/usr/bin/env bash
# The benchmark game's soundtrack sits on zero: every effect's samples average out, so a whole
# game of shots, bursts and arrivals leaves no offset in either channel, while it is still heard.
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
capture_test_setup 540 "$@"

readonly FRAMES=1800
readonly MOST_OFF_CENTRE=0.002 # of full scale, either way, in either channel
readonly HEARD=0.05            # RMS of each channel over the whole game, at least

# The whole benchmark game drawn by Mesa's software renderer takes a minute and a half on a quiet
# machine, so this one run gets a longer deadline than the usual.
status=0
timeout --kill-after=5 420 "$CAPTURE" --frames $FRAMES \
    --input "$CAPTURE_TEST_DIR/../../bench/game.txt" --audio "$WORK/game.wav" \
    >"$WORK/game.out" 2>"$WORK/game.err" || status=$?
[[ $status == 0 ]] || die "the benchmark game ended with status $status: $(tail -n 3 "$WORK/game.err")"

python3 "$CAPTURE_TEST_DIR/wav_steps.py" "$WORK/game.wav" --whole >"$WORK/whole.txt" ||
    die "the soundtrack is not 16-bit stereo at 48 kHz in whole steps"
read -r left_mean right_mean left_rms right_rms peak <"$WORK/whole.txt"
echo "means $left_mean $right_mean, RMS $left_rms $right_rms, peak $peak"
check "the left channel averages within $MOST_OFF_CENTRE of zero ($left_mean)" \
    holds "$left_mean <= $MOST_OFF_CENTRE && $left_mean >= -$MOST_OFF_CENTRE"
check "the right channel averages within $MOST_OFF_CENTRE of zero ($right_mean)" \
    holds "$right_mean <= $MOST_OFF_CENTRE && $right_mean >= -$MOST_OFF_CENTRE"
check "and both are heard (RMS $left_rms, $right_rms)" holds "$left_rms > $HEARD && $right_rms > $HEARD"
finish
