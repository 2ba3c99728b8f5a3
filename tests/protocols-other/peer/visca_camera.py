#!/usr/bin/python3
"""A Sony VISCA camera block for the sequence and learn tests, written from
the VISCA framing alone.

  visca_camera.py --serial PATH --record FILE [--control FILE]
                  [--address N] [--tty PATH --baud N]
                  [--vendor V --model M --rev R] [--power-stuck]

Every request frame is recorded as one line "<hex>" in the record file
("B<speed> <hex>" with --tty).
Commands (8x 01 ...) are acknowledged and completed, inquiries (8x 09 ...)
completed with the value the camera holds; the set commands change that
state. With --tty the camera answers only while the line's speed (read from
the camera's end of the pseudo-terminal) is --baud. With --power-stuck the
camera takes power commands but keeps reporting power on. The control file
holds one failure mode a line, taken in turn for the next requests:
silence, error (an error reply instead of the acknowledgement), ackonly (the
acknowledgement and no completion), ackack (two acknowledgements before the
completion), garbage (bytes before the reply), network (a network-change
notice before the reply), refuse (an address assignment answered as taken
by another camera), none.
"""

import argparse
import os
import sys
import fcntl
import struct
import time


class Camera:
    def __init__(self, args):
        self.address = args.address
        self.record = args.record
        self.control = args.control
        self.tty = args.tty
        self.baud = args.baud
        self.vendor, self.model, self.rev = args.vendor, args.model, args.rev
        self.power_stuck = args.power_stuck
        self.power = 2  # on
        self.icr_auto = 3  # off
        self.icr = 3  # day
        self.slow_auto = 2
        self.registers = {0x59: 2, 0x72: 0x0C}
        self.red, self.blue = 0x40, 0x80
        self.zoom = 0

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

    def line_speed(self):
        # TCGETS2: a speed set as a number (BOTHER) is only there.
        fd = os.open(self.tty, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            raw = fcntl.ioctl(fd, 0x802C542A, bytes(44))
        finally:
            os.close(fd)
        return struct.unpack_from("I", raw, 40)[0]

    # ---- replies

    def header(self):
        return (self.address + 8) << 4

    def ack(self):
        return bytes([self.header(), 0x41, 0xFF])

    def done(self, payload=b""):
        return bytes([self.header(), 0x50 if payload else 0x51]) + payload + b"\xff"

    def error(self):
        return bytes([self.header(), 0x60, 0x02, 0xFF])

    @staticmethod
    def nibbles(value, count):
        return bytes((value >> (4 * (count - 1 - i))) & 0x0F for i in range(count))

    def inquiry(self, body):
        if body[:2] == b"\x00\x02":
            v, m, r = self.vendor, self.model, self.rev
            return bytes([v >> 8, v & 0xFF, m >> 8, m & 0xFF, r >> 8, r & 0xFF, 2])
        if body[0] != 0x04:
            return None
        code = body[1]
        if code == 0x24:
            return self.nibbles(self.registers.get(body[2], 0), 2)
        values = {0x00: self.power, 0x51: self.icr_auto, 0x01: self.icr, 0x5A: self.slow_auto}
        if code in values:
            return bytes([values[code]])
        if code == 0x43:
            return self.nibbles(self.red, 4)
        if code == 0x44:
            return self.nibbles(self.blue, 4)
        if code == 0x47:
            return self.nibbles(self.zoom, 4)
        return None

    def command(self, body):
        if body[0] != 0x04:
            return
        code = body[1]
        if code == 0x00 and not self.power_stuck and body[2] in (2, 3):
            self.power = body[2]
        elif code == 0x51:
            self.icr_auto = body[2]
        elif code == 0x01:
            self.icr = body[2]
        elif code == 0x5A:
            self.slow_auto = body[2]
        elif code == 0x24:
            self.registers[body[2]] = (body[3] << 4) | body[4]
        elif code in (0x43, 0x44):
            value = (body[2] << 12) | (body[3] << 8) | (body[4] << 4) | body[5]
            if code == 0x43:
                self.red = value
            else:
                self.blue = value
        elif code == 0x47:
            self.zoom = (body[2] << 12) | (body[3] << 8) | (body[4] << 4) | body[5]

    def answer(self, frame, write):
        if self.tty:
            speed = self.line_speed()
            self.log("B%d %s" % (speed, frame.hex().upper()))
            if speed != self.baud:
                return
        else:
            self.log(frame.hex().upper())
        failure = self.next_failure()
        if failure == "silence":
            return
        if failure == "garbage":
            write(b"\x13\x37")
        if failure == "network":
            write(bytes([0x88, 0x38, 0xFF]))
        if frame[0] == 0x88 and frame[1] == 0x30:
            taken = frame[2] + (2 if failure == "refuse" else 1)
            self.address = frame[2]
            write(bytes([0x88, 0x30, taken, 0xFF]))
            return
        body = frame[2:-1]
        if frame[1] == 0x09:
            payload = self.inquiry(body)
            write(self.error() if payload is None else self.done(payload))
            return
        if failure == "error":
            write(self.error())
            return
        write(self.ack())
        if failure == "ackack":
            write(self.ack())
        if failure == "ackonly":
            return
        self.command(body)
        write(self.done())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    parser.add_argument("--address", type=int, default=1)
    parser.add_argument("--tty")
    parser.add_argument("--baud", type=int, default=0)
    parser.add_argument("--vendor", type=lambda s: int(s, 0), default=0x0020)
    parser.add_argument("--model", type=lambda s: int(s, 0), default=0x0467)
    parser.add_argument("--rev", type=lambda s: int(s, 0), default=0x0102)
    parser.add_argument("--power-stuck", action="store_true")
    args = parser.parse_args()
    import serial

    camera = Camera(args)
    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    buffer = bytearray()
    while True:
        buffer += port.read(64)
        while True:
            start = next((i for i, b in enumerate(buffer) if b & 0xF0 == 0x80), -1)
            if start < 0:
                buffer.clear()
                break
            del buffer[:start]
            end = buffer.find(b"\xff")
            if end < 0:
                break
            frame = bytes(buffer[: end + 1])
            del buffer[: end + 1]
            camera.answer(frame, port.write)
            time.sleep(0.001)


if __name__ == "__main__":
    sys.exit(main())
