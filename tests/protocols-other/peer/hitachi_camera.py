#!/usr/bin/python3
"""A Hitachi camera block (454R, 654R, DISC220) for the sequence and learn
tests: a register map behind the ASCII register protocol, written from the
frame forms alone.

  hitachi_camera.py --serial PATH --record FILE [--control FILE]
                    [--type T --version V] [--busy] [--no-reboot-reply]

Frames: ":R" aaaa vv / ":W" aaaa vv (8 bits), ":r" aaaa vvvv / ":w" aaaa vvvv
(16 bits); reads are answered with the register's value, writes echoed.
Every frame is recorded as one line. A lens drive (0xFCBB = 0x99 or 0x9B)
keeps the lens-status busy bit (0xF751 bit 5) set for two reads and moves
the optical position to the temporary limit; with --busy it never clears.
A lens command (0xF8B0) reads "not finished" once in 0xF8B2, then done (2).
The control file holds one failure mode a line for the next frames:
silence, garbage (two stray characters before the reply), none.
"""

import argparse
import os
import sys


class Camera:
    def __init__(self, args):
        self.record = args.record
        self.control = args.control
        self.busy_always = args.busy
        self.no_reboot_reply = args.no_reboot_reply
        self.regs = {
            0xE1ED: args.type,
            0xE1EE: args.version,
            0xF714: 0x0000,
            0xF71C: 0x0000,
            0xF71E: 0x4000,
            0xF751: 0,
            0xFC91: 0,
            0xFCCB: 0,
            0xFDF0: 235,
            0xFDFC: 0,
            0xF8B2: 0,
            0x11E1: 0,
            0xFD9E: 91,
            0x1356: 0,
            0x1701: 0x00,
            0xFF0E: 0x00,
        }
        for preset in range(64):
            self.regs[0x1811 + 18 * preset] = 0xFF
        self.busy_reads = 0
        self.lens_pending = 0

    def log(self, line):
        with open(self.record, "a") as f:
            f.write(line + "\n")

    def next_failure(self):
        if not self.control or not os.path.exists(self.control):
            return "none"
        with open(self.control) as f:
            lines = [l.strip() for l in f if l.strip()]
        if not lines:
            return "none"
        with open(self.control + ".tmp", "w") as f:
            f.write("".join(l + "\n" for l in lines[1:]))
        os.replace(self.control + ".tmp", self.control)
        return lines[0]

    def read(self, reg):
        if reg == 0xF751:
            if self.busy_always or self.busy_reads > 0:
                self.busy_reads = max(self.busy_reads - 1, 0)
                return 0x20
            return 0
        if reg == 0xF8B2 and self.lens_pending > 0:
            self.lens_pending -= 1
            return 0 if self.lens_pending > 0 else 2
        return self.regs.get(reg, 0)

    def write(self, reg, value):
        self.regs[reg] = value
        if reg == 0xFCBB and value in (0x99, 0x9B):
            self.busy_reads = 2
            self.regs[0xF714] = self.regs[0xF71E if value == 0x99 else 0xF71C]
        elif reg == 0xFCBB and value == 0xA8:
            self.regs[0xFF0E] ^= 0x08
        elif reg == 0xF8B0 and value != 0:
            self.lens_pending = 2
            self.regs[0xF8B2] = 0

    def answer(self, frame, out):
        self.log(frame)
        kind, reg = frame[1], int(frame[2:6], 16)
        failure = self.next_failure()
        if failure == "silence" or (reg == 0xFCAC and self.no_reboot_reply):
            return
        if kind in "RW":
            digits = 2
        else:
            digits = 4
        value = int(frame[6:], 16)
        if kind in "Ww":
            self.write(reg, value)
        else:
            value = self.read(reg)
        reply = ":%s%04X%0*X" % (kind, reg, digits, value & (0xFF if digits == 2 else 0xFFFF))
        if failure == "garbage":
            reply = "x?" + reply
        out(reply.encode())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    parser.add_argument("--type", type=int, default=65)
    parser.add_argument("--version", type=int, default=1)
    parser.add_argument("--busy", action="store_true")
    parser.add_argument("--no-reboot-reply", action="store_true")
    args = parser.parse_args()
    import serial

    camera = Camera(args)
    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    buffer = ""
    while True:
        buffer += port.read(64).decode("ascii", "replace")
        while True:
            start = buffer.find(":")
            if start < 0:
                buffer = ""
                break
            buffer = buffer[start:]
            if len(buffer) < 2:
                break
            length = 10 if buffer[1] in "rw" else 8
            if len(buffer) < length:
                break
            frame, buffer = buffer[:length], buffer[length:]
            camera.answer(frame, port.write)


if __name__ == "__main__":
    sys.exit(main())
