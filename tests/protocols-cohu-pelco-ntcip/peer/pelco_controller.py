#!/usr/bin/env python3
"""A Pelco controller of the link tests: writes Pelco D frames of its own
making to a serial line and prints what comes back, one line per frame.

Each argument is "HEX:N": the frame without its checksum (added here: the sum
of bytes 1..5) and the number of answer bytes to wait for (0 for a request
that gets no answer; the next answered one shows that none came)."""

import argparse
import sys

import serial


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("frames", nargs="+")
    args = parser.parse_args()
    line = serial.Serial(args.serial, 9600, timeout=10)
    for item in args.frames:
        text, count = item.split(":")
        frame = bytearray.fromhex(text)
        frame.append(sum(frame[1:]) & 0xFF)
        line.write(frame)
        answer = line.read(int(count)) if int(count) > 0 else b""
        print(answer.hex().upper() if answer else "-", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
