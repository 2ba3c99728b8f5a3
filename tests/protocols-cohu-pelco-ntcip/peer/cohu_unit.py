#!/usr/bin/python3
"""A Cohu camera unit for the link tests, written from the protocol's framing
and checksums alone.

  cohu_unit.py --serial PATH [--baud N] | --udp PORT  [--address N]
               --record FILE [--control FILE] [--log-entries FILE]

A request is F8, the unit's address (255: every unit), command and data
characters and a checksum: 0x80 | the XOR of the low nibbles from the address
on, the one byte whose high nibble is 8. Each request is recorded as "OK
<text>" or "BAD <reason> <hex>". A command is answered with the acknowledge
byte 06; a query with 06 and a reply frame of the same shape. The control
file holds one failure mode a line, taken in turn for the next requests:
silence, nak, split (the acknowledge and the frame in two writes), stray (an
F8 before the acknowledge), badsum (a wrong reply checksum), other (the answer
from the next address), twice (two units answer), none. A query it has no
answer for is refused with the NAK byte 15. The temperature/pressure log
holds the lines of the log-entries file (12 characters each): "mLSd" reads
the first, "mL3" the next, and after the last comes the end mark (the empty
mark when there are none); "mRTs" sets the 12-digit clock that "mRTS" reads.
"""

import argparse
import os
import re
import socket
import sys
import time

VERSION = b"QZ720P-H.264 5.2.10r"


def checksum(data):
    x = 0
    for b in data:
        x ^= b & 0x0F
    return 0x80 | x


class Unit:
    def __init__(self, address, record, control, log_entries=None):
        self.address = address
        self.log_entries = []
        if log_entries and os.path.exists(log_entries):
            with open(log_entries, "rb") as f:
                self.log_entries = [l.strip() for l in f if l.strip()]
        self.log_row = 0
        self.clock = b"000001012000"  # hour, minute, day, month, year
        self.record = record
        self.control = control
        self.pan = 123  # tenths of a degree
        self.tilt = -45
        self.power = 1
        self.heater = 0
        self.wiper = 0
        self.zoom = 100  # magnification x 100
        self.zoom_fast = 0
        self.pressure = b"12.5"
        self.temperature = b"25"
        self.presets = {}
        self.eis = (1, 0)  # on, 10 Hz
        self.tours = {}  # tour character: [presets, dwells], 32 characters each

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

    # ---- answers

    def reply_text(self, command):
        """The reply core and data of a query, b"" for a plain command."""
        if command == b"A?":
            return b"A%03d" % self.address
        if command == b"cPS":
            return b"cP%+04d%+04d" % (self.pan, self.tilt)
        if command == b"V?":
            return b"V000123"
        if command == b"#WAP?":
            return b"#WAp%05X%05X" % (self.pan * 100 % 360000, self.tilt * 100 % 360000)
        if command == b"#WAZ?":
            return b"#WAz%05X%05X" % (self.zoom * 10, 0)
        if command == b"L?":
            first = 0x30 | (self.power << 1) | (self.zoom_fast << 2)
            second = 0x30 | (self.heater << 1) | (self.wiper << 2)
            return bytes([ord("L"), first, ord("0"), second, ord("0"), ord("0")])
        if command == b"mPS":
            return b"mP" + self.pressure
        if command == b"mTS":
            return b"mT" + self.temperature
        if command == b"mRTS":
            return b"mRT" + self.clock
        if command in (b"mLSd", b"mL3"):
            self.log_row = 0 if command == b"mLSd" else self.log_row + 1
            if self.log_row < len(self.log_entries):
                return b"mL" + self.log_entries[self.log_row]
            return b"mL" + (b"9999999999.9" if self.log_entries else b"010101010111.1")
        if command == b"RS":
            return b"R" + VERSION
        if command == b"cES":
            return b"cE%d" % self.eis[0]
        if command == b"cEFS":
            return b"cEF%d" % self.eis[1]
        if command[:3] in (b"*Tp", b"*Td") and len(command) == 4:
            tour = self.tour(command[3])
            column = 0 if command[2:3] == b"p" else 1
            return b"*T" + command[2:3].upper() + command[3:4] + tour[column]
        if command == b"cWG":
            return b"cWG1A2B"
        if command.startswith(b"cdS") and len(command) == 4:
            code = command[3]
            return b"dP" + bytes([code]) + self.presets.get(code, b"Preset".ljust(24))
        return b""

    def tour(self, character):
        return self.tours.setdefault(character, [b"\x10" * 32, b"\x10" * 32])

    def act(self, command):
        if command == b"LP":
            self.power = 1 - self.power
        elif command == b"L4":
            self.heater = 1 - self.heater
        elif command == b"L3":
            self.wiper = 1 - self.wiper
        elif command == b"LL":
            self.zoom_fast = 1 - self.zoom_fast
        elif command.startswith(b"As") and len(command) == 5:
            self.address = int(command[2:])
        elif command.startswith(b"cp") and len(command) == 10:
            self.pan, self.tilt = int(command[2:6]), int(command[6:10])
        elif command.startswith(b"#WAZ") and len(command) == 14:
            self.zoom = int(command[4:9], 16) // 10
        elif command.startswith(b"#WAP") and len(command) == 14:
            self.pan, self.tilt = int(command[4:9], 16) // 100, int(command[9:14], 16) // 100
        elif command in (b"cE0", b"cE1"):
            self.eis = (command[2] - 0x30, self.eis[1])
        elif command in (b"cEF0", b"cEF1"):
            self.eis = (self.eis[0], command[3] - 0x30)
        elif command[:3] in (b"*TP", b"*TD") and len(command) == 36:
            self.tour(command[3])[0 if command[2:3] == b"P" else 1] = command[4:]
        elif command.startswith(b"dP") and len(command) == 27:
            self.presets[command[2]] = command[3:]
        elif command.startswith(b"mRTs") and len(command) == 16:
            self.clock = command[4:]

    def answers(self, command, failure):
        """The byte strings to write, in order."""
        if failure == "silence":
            return []
        if failure == "nak":
            return [b"\x15"]
        self.act(command)
        text = self.reply_text(command)
        if not text and is_query(command):
            return [b"\x15"]  # a query this unit cannot answer
        address = self.address + (1 if failure == "other" else 0)
        if not text:
            return [b"\x06"]
        body = bytes([address]) + text
        sum_byte = checksum(body) ^ (1 if failure == "badsum" else 0)
        frame = b"\xF8" + body + bytes([sum_byte])
        if failure == "split":
            return [b"\x06", frame]
        if failure == "stray":
            return [b"\xF8\x06" + frame]
        if failure == "twice":
            other = bytes([address + 1]) + text
            return [b"\x06" + frame, b"\x06\xF8" + other + bytes([checksum(other)])]
        return [b"\x06" + frame]

    def handle(self, frame):
        """The answers to one framed request."""
        if len(frame) < 3 or frame[0] != 0xF8:
            self.log("BAD framing " + frame.hex().upper())
            return []
        if checksum(frame[1:-1]) != frame[-1]:
            self.log("BAD checksum " + frame.hex().upper())
            return []
        if frame[1] != self.address and frame[1] != 255:
            self.log("BAD address " + frame.hex().upper())
            return []
        command = bytes(frame[2:-1])
        self.log("OK " + command.decode("latin-1"))
        return self.answers(command, self.next_failure())


def is_query(command):
    """The read forms: "...?", the "...S" status reads, the text reads "cdS..."
    and the pressure read."""
    return (
        command.endswith(b"?")
        or command == b"#WZCg"
        or command.startswith(b"cdS")
        or re.fullmatch(rb"#W[A-Z]{1,3}S|[a-z][A-Za-z]{0,3}S", command) is not None
    )


def frames(data):
    """Whole requests from the front of the bytes, and the rest."""
    out = []
    while True:
        start = data.find(b"\xF8")
        if start < 0:
            return out, b""
        data = data[start:]
        end = next((i for i in range(2, len(data)) if data[i] & 0xF0 == 0x80), None)
        if end is None:
            return out, data
        out.append(data[: end + 1])
        data = data[end + 1 :]


def serve_serial(unit, path, baud, ready):
    import serial

    line = serial.Serial(path, baud, timeout=0.05)
    ready()
    pending = b""
    while True:
        pending += line.read(64)
        found, pending = frames(pending)
        for frame in found:
            for i, piece in enumerate(unit.handle(frame)):
                if i > 0:
                    time.sleep(0.05)  # a second read at the far end
                line.write(piece)
                line.flush()


def serve_udp(unit, port, ready):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    ready()
    while True:
        data, sender = sock.recvfrom(4096)
        found, _ = frames(data)
        for frame in found:
            for piece in unit.handle(frame):
                sock.sendto(piece, sender)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--udp", type=int)
    parser.add_argument("--address", type=int, default=1)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    parser.add_argument("--log-entries")
    parser.add_argument("--pelco-p", action="store_true")  # the link tests' common options
    args = parser.parse_args()
    unit = Unit(args.address, args.record, args.control, args.log_entries)

    def ready():
        with open(args.record + ".ready", "w"):
            pass

    if args.serial:
        serve_serial(unit, args.serial, args.baud, ready)
    else:
        serve_udp(unit, args.udp, ready)
    return 0


if __name__ == "__main__":
    sys.exit(main())
