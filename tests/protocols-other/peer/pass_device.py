#!/usr/bin/python3
"""The real device behind raw pass-through: it takes what comes before a quiet
line (50 ms) as one request, records it as one line of hexadecimal and
answers a VISCA-style command (0x81 .. 0xFF) with 90 41 FF, "ping" with
"pong", "hold" with "held" once the control file says "release" (it takes
nothing meanwhile), and nothing else.

  pass_device.py --serial PATH --record FILE [--control FILE]
"""

import argparse
import os
import time


def released(control):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if control and os.path.exists(control):
            with open(control) as f:
                if "release" in f.read():
                    return True
        time.sleep(0.02)
    return False


def answer(frame, control):
    if frame[:1] == b"\x81" and frame[-1:] == b"\xff":
        return b"\x90\x41\xff"
    if frame == b"ping":
        return b"pong"
    if frame == b"hold" and released(control):
        return b"held"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    args = parser.parse_args()
    import serial

    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.05)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    frame = bytearray()
    while True:
        got = port.read(64)
        if got:
            frame += got
            continue
        if not frame:
            continue
        with open(args.record, "a") as f:
            f.write(bytes(frame).hex().upper() + "\n")
        out = answer(bytes(frame), args.control)
        frame = bytearray()
        if out:
            port.write(out)


if __name__ == "__main__":
    main()
