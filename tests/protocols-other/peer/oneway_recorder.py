#!/usr/bin/python3
"""A one-way serial camera (Bosch or Diamond) for the sequence tests: it
answers nothing and records every frame it takes as one line of hexadecimal,
written from the frame forms alone.

  oneway_recorder.py --serial PATH --record FILE [--control FILE]
                     --protocol bosch|diamond

Bosch frames start with 0x86 or 0x87 (7 or 8 bytes); Diamond frames are six
bytes long and start with 0x00 or 0xB0..0xBF.
"""

import argparse


def frame_length(protocol, buffer):
    """The length of the frame at the start of the buffer, or 0 when the
    first byte starts none."""
    first = buffer[0]
    if protocol == "bosch":
        return (first & 0x7F) + 1 if first in (0x86, 0x87) else 0
    return 6 if first == 0x00 or first & 0xF0 == 0xB0 else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    parser.add_argument("--protocol", choices=("bosch", "diamond"), required=True)
    args = parser.parse_args()
    import serial

    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    buffer = bytearray()
    while True:
        buffer += port.read(64)
        while buffer:
            length = frame_length(args.protocol, buffer)
            if length == 0:
                del buffer[:1]
                continue
            if len(buffer) < length:
                break
            with open(args.record, "a") as f:
                f.write(bytes(buffer[:length]).hex().upper() + "\n")
            del buffer[:length]


if __name__ == "__main__":
    main()
