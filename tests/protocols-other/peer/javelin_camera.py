#!/usr/bin/python3
"""A Javelin serial camera for the sequence tests. It records every frame it
takes as one line of hexadecimal, answers status requests (command 3) and
inquiries (command 1) with response frames, toggles its auto focus, auto
iris and camera power on command 6, and takes every other command with an
ACK.

  javelin_camera.py --serial PATH --record FILE [--control FILE]
                    [--focus on|off] [--iris on|off] [--power on|off]
                    [--stuck] [--silent] [--acks N]

--stuck: in camera pass-through, so Javelin frames go unanswered until the
pass-through off command 81 00 FF comes. --silent: answers nothing.
--acks N: N ACK bytes before each response frame. The control file may name
"nak" for the next request: it is answered with a NAK alone.
"""

import argparse
import os

ACK = b"\x06"
NAK = b"\x15"


def checksum(data):
    return (0x100 - (sum(data) & 0xFF)) & 0xFF


def response(code, payload):
    body = bytes([len(payload) + 2, code]) + bytes(payload)
    return b"\xff" + body + bytes([checksum(body)])


def next_mode(control):
    """The failure mode for the next request, taken from the control file."""
    if not control or not os.path.exists(control):
        return None
    with open(control) as f:
        modes = [line.strip() for line in f if line.strip()]
    if not modes:
        return None
    with open(control + ".new", "w") as f:
        f.write("".join(m + "\n" for m in modes[1:]))
    os.replace(control + ".new", control)
    return modes[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    parser.add_argument("--focus", default="on")
    parser.add_argument("--iris", default="on")
    parser.add_argument("--power", default="on")
    parser.add_argument("--stuck", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--acks", type=int, default=0)
    args = parser.parse_args()
    import serial

    state = {
        0x10: args.focus == "on",
        0x08: args.iris == "on",
        0x40: args.power == "on",
    }
    stuck = args.stuck
    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")

    def answer(frame):
        nonlocal stuck
        if frame == b"\x81\x00\xff":
            stuck = False
            return b""
        if args.silent or stuck:
            return b""
        if next_mode(args.control) == "nak":
            return NAK
        command = frame[3]
        if command == 3:
            flags = (0 if state[0x08] else 0x08) | (0 if state[0x10] else 0x10)
            flags |= 0x40 if state[0x40] else 0
            return ACK * args.acks + response(0x83, [0, 0, 0, 0, 0, flags])
        if command == 1:
            payload = [ord("W"), ord("h"), 0, 0, 0, 0, 60] + [0] * 8
            return ACK * args.acks + response(0x82, payload)
        if command == 6:
            for bit in state:
                if frame[6] & bit:
                    state[bit] = not state[bit]
        return ACK

    buffer = bytearray()
    while True:
        buffer += port.read(64)
        while buffer:
            if buffer[0] == 0x81:
                length = 3
            elif buffer[0] == 0xFF:
                if len(buffer) < 2:
                    break
                length = buffer[1] + 2
            else:
                del buffer[:1]
                continue
            if len(buffer) < length:
                break
            frame = bytes(buffer[:length])
            del buffer[:length]
            with open(args.record, "a") as f:
                f.write(frame.hex().upper() + "\n")
            reply = answer(frame)
            if reply:
                port.write(reply)


if __name__ == "__main__":
    main()
