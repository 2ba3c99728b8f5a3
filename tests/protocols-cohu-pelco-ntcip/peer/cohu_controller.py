#!/usr/bin/env python3
"""A Cohu controller of the link tests: writes Cohu frames of its own making
to a serial line and prints what comes back, one line per frame.

Each argument is "HEX:N": the address, command and data bytes of the frame
(the start byte 0xF8 and the checksum, 0x80 | the XOR of the low nibbles from
the address on, are added here) and the number of answer bytes to wait for
(0 for a request that gets no answer)."""

import argparse
import sys

import serial


def checksum(data):
    value = 0
    for b in data:
        value ^= b & 0x0F
    return 0x80 | value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("frames", nargs="+")
    args = parser.parse_args()
    line = serial.Serial(args.serial, 9600, timeout=10)
    for item in args.frames:
        text, count = item.split(":")
        body = bytearray.fromhex(text)
        frame = bytearray([0xF8]) + body + bytearray([checksum(body)])
        line.write(frame)
        answer = line.read(int(count)) if int(count) > 0 else b""
        print(answer.hex().upper() if answer else "-", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
