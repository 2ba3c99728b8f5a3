#!/usr/bin/python3
"""A Pelco D / Pelco P camera unit for the link tests, written from the
protocol's framing and checksums alone.

  pelco_unit.py --serial PATH | --udp PORT  [--pelco-p] [--address N]
                --record FILE [--control FILE]

It checks every request frame it receives (sync, length, ETX, checksum,
address) and records it in the record file as one line: "OK <hex>" or
"BAD <reason> <hex>". It answers as a camera whose state the set commands
change. The control file holds one failure mode a line, taken in turn for
the next requests: silence, split (the reply in two writes), garbage (bytes
before the sync byte), badsum (a wrong checksum), none.
"""

import argparse
import os
import socket
import sys
import time

MODEL = b"QZ720P-H.2643:0"  # 15 characters


class Unit:
    def __init__(self, pelco_p, address, record, control):
        self.p = pelco_p
        self.address = address
        self.record = record
        self.control = control
        self.pan = 9000
        self.tilt = 500
        self.zoom_position = 0x4000
        self.zoom_magnification = 1250
        self.white_balance = 1  # code: Auto
        self.gains = (0x40, 0x50)
        self.video_format = 2  # 720p/60
        self.config = 0x0000 if not pelco_p else 0x0002
        self.overlay = 0x2CAC
        self.camera_data = bytearray(17)
        self.camera_data[1] = 9  # block camera type
        self.camera_data[2] = 0x63  # auto focus, auto iris, auto shutter, power
        self.camera_data[3] = 140  # contrast
        self.camera_data[4] = 4  # exposure IrisPriority
        self.camera_data[14] = 0xC1  # Auto, 12x digital zoom
        self.camera_data[15] = 0x51
        self.settings = {}

    # ---- framing

    def frame_length(self):
        return 8 if self.p else 7

    def sync(self):
        return 0xA0 if self.p else 0xFF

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

    def check(self, frame):
        """The request in Pelco D form (command 1, command 2, data 1, data 2,
        checksum byte), or a reason it is bad."""
        hexed = frame.hex().upper()
        if len(frame) != self.frame_length() or frame[0] != self.sync():
            return None, "BAD framing " + hexed
        if self.p:
            if frame[6] != 0xAF:
                return None, "BAD etx " + hexed
            x = 0
            for b in frame[:7]:
                x ^= b
            if x != frame[7]:
                return None, "BAD checksum " + hexed
            address = frame[1] + 1
            c2 = frame[3] | ((frame[2] & 1) << 7)
            c1 = frame[2] >> 1
            checksum = frame[7]
        else:
            if sum(frame[1:6]) & 0xFF != frame[6]:
                return None, "BAD checksum " + hexed
            address = frame[1]
            c1, c2 = frame[2], frame[3]
            checksum = frame[6]
        broadcast = frame[1] == 254
        if address != self.address and not broadcast:
            return None, "BAD address " + hexed
        return (c1, c2, frame[4], frame[5], checksum, broadcast), "OK " + hexed

    # ---- replies

    def wire_address(self):
        return (self.address - 1) if self.p else self.address

    def general(self, checksum, alarm=0):
        if self.p:
            f = bytearray([0xA0, self.wire_address(), alarm, 0xAF])
            x = 0
            for b in f:
                x ^= b
            return bytes(f + bytes([x]))
        return bytes([0xFF, self.address, alarm, (checksum + alarm) & 0xFF])

    def extended(self, code, data):
        f = bytearray([self.sync(), self.wire_address(), 0, code, data >> 8, data & 0xFF])
        if self.p:
            f.append(0xAF)
            x = 0
            for b in f:
                x ^= b
            f.append(x)
        else:
            f.append(sum(f[1:6]) & 0xFF)
        return bytes(f)

    def query(self, checksum):
        f = bytearray([self.sync(), self.wire_address()]) + MODEL
        if self.p:
            f.append(0xAF)
            x = checksum
            for b in f:
                x ^= b
            f.append(x)
        else:
            f.append((checksum + sum(f[1:17])) & 0xFF)
        return bytes(f)

    def data_block(self, checksum):
        f = bytearray([self.sync(), self.wire_address()]) + self.camera_data
        if self.p:
            f.append(0xAF)
            f.append((checksum + sum(f[0:20])) & 0xFF)
        else:
            f.append((checksum + sum(f[1:19])) & 0xFF)
        return bytes(f)

    def answer(self, c1, c2, d1, d2, checksum):
        data = d1 * 256 + d2
        command = c1 * 256 + c2
        if c2 & 1 and c1 == 0:
            if c2 == 0x45:
                if d2 == 0x45:
                    return self.extended(0x47, self.config)
                return self.query(checksum)
            reads = {
                0x51: (0x59, lambda: self.pan),
                0x53: (0x5B, lambda: self.tilt),
                0x55: (0x5D, lambda: self.zoom_position),
                0x61: (0x63, lambda: self.zoom_magnification),
                0x81: (0x83, lambda: self.video_format),
                0xA1: (0xB1, lambda: self.white_balance),
                0xA3: (0xB3, lambda: self.gains[0] * 256 + self.gains[1]),
                0xAB: (0xAD, lambda: self.overlay),
            }
            if c2 in reads:
                code, value = reads[c2]
                return self.extended(code, value())
            if c2 == 0xA5:
                return self.data_block(checksum)
            if c2 == 0x4B:
                self.pan = data
            elif c2 == 0x4D:
                self.tilt = data
            elif c2 == 0x4F:
                self.zoom_position = data
            elif c2 == 0x33:
                self.white_balance = d2
            self.settings[command] = data
            return self.general(checksum)
        self.settings[command] = data
        return self.general(checksum)

    def camera_command(self, frame, write):
        """A 3-byte command for a passed-through camera (81 00 FF: off); the
        unit acknowledges it with the plain address + alarm checksum."""
        self.log("OK " + frame.hex().upper())
        if self.next_failure() == "silence":
            return
        write(self.general(self.address))

    def reply(self, frame, write):
        request, line = self.check(frame)
        self.log(line)
        if request is None:
            return
        c1, c2, d1, d2, checksum, broadcast = request
        if broadcast:
            # Every unit takes a broadcast and none answers it; the
            # configuration command sets the address and the configuration byte.
            if c1 == 0 and c2 == 0x0F and d1 != 0:
                self.address = d1
                self.config = d2
            return
        failure = self.next_failure()
        if failure == "silence":
            return
        answer = bytearray(self.answer(c1, c2, d1, d2, checksum))
        if failure == "badsum":
            answer[-1] ^= 0x5A
        if failure == "garbage":
            answer = bytearray([0x13, self.sync(), 0x37, 0x00]) + answer
        if failure == "split":
            write(bytes(answer[:3]))
            time.sleep(0.05)
            write(bytes(answer[3:]))
        else:
            write(bytes(answer))


def ready(record):
    with open(record + ".ready", "w") as f:
        f.write("ready\n")


def serve_serial(unit, path):
    import serial

    port = serial.Serial(path, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    ready(unit.record)
    buffer = bytearray()
    while True:
        buffer += port.read(64)
        while buffer:
            starts = [i for i in (buffer.find(bytes([unit.sync()])), buffer.find(b"\x81")) if i >= 0]
            start = min(starts) if starts else -1
            if start < 0:
                unit.log("BAD garbage " + bytes(buffer).hex().upper())
                buffer.clear()
                break
            if start > 0:
                unit.log("BAD garbage " + bytes(buffer[:start]).hex().upper())
                del buffer[:start]
            if buffer[0] == 0x81:
                if len(buffer) < 3:
                    break
                frame = bytes(buffer[:3])
                del buffer[:3]
                unit.camera_command(frame, port.write)
                continue
            if len(buffer) < unit.frame_length():
                break
            frame = bytes(buffer[: unit.frame_length()])
            del buffer[: unit.frame_length()]
            unit.reply(frame, port.write)


def serve_udp(unit, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", port))
    ready(unit.record)
    while True:
        data, peer = s.recvfrom(512)
        unit.reply(data, lambda b: s.sendto(b, peer))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial")
    parser.add_argument("--udp", type=int)
    parser.add_argument("--pelco-p", action="store_true")
    parser.add_argument("--address", type=int, default=1)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    args = parser.parse_args()
    unit = Unit(args.pelco_p, args.address, args.record, args.control)
    open(args.record, "a").close()
    if args.serial:
        serve_serial(unit, args.serial)
    else:
        serve_udp(unit, args.udp)


if __name__ == "__main__":
    sys.exit(main())
