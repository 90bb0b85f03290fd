"""Reads a capture soundtrack and prints, for each game step, the RMS and peak of each channel:
"STEP LEFT_RMS RIGHT_RMS PEAK", with PEAK the largest sample of either channel as a share of full
scale. With --whole, one line for the whole soundtrack instead: "LEFT_MEAN RIGHT_MEAN LEFT_RMS
RIGHT_RMS PEAK". The header is checked first: 16-bit stereo PCM at 48 kHz, a whole number of
steps."""
import array
import math
import sys
import wave

SAMPLE_RATE = 48000
SAMPLES_PER_STEP = SAMPLE_RATE // 60


def whole(samples):
    left, right = samples[0::2], samples[1::2]
    means = [sum(channel) / len(channel) / 32768 for channel in (left, right)]
    rms = [math.sqrt(sum(v * v for v in channel) / len(channel)) / 32768 for channel in (left, right)]
    peak = max(abs(v) for v in samples) / 32768
    print(f"{means[0]:.6f} {means[1]:.6f} {rms[0]:.6f} {rms[1]:.6f} {peak:.6f}")


def main(path, mode):
    with wave.open(path) as soundtrack:
        shape = (soundtrack.getnchannels(), soundtrack.getsampwidth(), soundtrack.getframerate())
        if shape != (2, 2, SAMPLE_RATE):
            sys.exit(f"{path}: channels, bytes a sample, rate are {shape}, not (2, 2, {SAMPLE_RATE})")
        frames = soundtrack.getnframes()
        samples = array.array("h", soundtrack.readframes(frames))
    if sys.byteorder == "big":
        samples.byteswap()
    if frames % SAMPLES_PER_STEP:
        sys.exit(f"{path}: {frames} samples are not whole steps of {SAMPLES_PER_STEP}")
    if mode == "--whole":
        whole(samples)
        return
    for step in range(frames // SAMPLES_PER_STEP):
        part = samples[step * SAMPLES_PER_STEP * 2:(step + 1) * SAMPLES_PER_STEP * 2]
        left, right = part[0::2], part[1::2]
        rms = [math.sqrt(sum(v * v for v in channel) / len(channel)) / 32768 for channel in (left, right)]
        peak = max(abs(v) for v in part) / 32768
        print(f"{step + 1} {rms[0]:.6f} {rms[1]:.6f} {peak:.6f}")


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[2:] not in ([], ["--whole"]):
        sys.exit(f"usage: {sys.argv[0]} SOUNDTRACK.wav [--whole]")
    main(sys.argv[1], "".join(sys.argv[2:]))
