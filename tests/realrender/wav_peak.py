"""Prints the peak of a WAV file as a share of full scale, and its length in seconds: "PEAK SECONDS".
Reads what OpenAL's wave writer writes (16-bit PCM or 32-bit float, plain or extensible header),
which Python's own wave module does not all take."""
import struct
import sys


def main(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        tag, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if tag == b"fmt ":
            code, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if code == 0xFFFE:  # extensible: the real code opens the sub-format
                code = struct.unpack_from("<H", body, 24)[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no format or no data (was the device closed?)")
    code, channels, rate, bits = fmt
    if (code, bits) == (1, 16):
        values = [v / 32768 for v in struct.unpack(f"<{len(samples) // 2}h", samples)]
    elif (code, bits) == (3, 32):
        values = list(struct.unpack(f"<{len(samples) // 4}f", samples))
    else:
        sys.exit(f"{path}: format {code} with {bits} bits is not read here")
    peak = max((abs(v) for v in values), default=0.0)
    print(f"{peak:.6f} {len(values) / channels / rate:.3f}")


if __name__ == "__main__":
    main(sys.argv[1])
