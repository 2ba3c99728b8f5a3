#!/usr/bin/python3
"""An NTCIP controller on a serial line, with the framing of ntcip_station.py:
writes GetRequests in HDLC frames of its own making and prints each answer.

  ntcip_controller.py --serial PATH REQUEST...

A request is "ID:ADDRESS:OID[,OID]" with optional ":prefix=HEX" (bytes sent
before the frame's opening flag), ":flag" (a bare 0x7E put in the middle of
the frame) and ":none" (no answer is waited for; the next answered request
shows that none came). ADDRESS is the address field in hex, OID the tail
after 1.3.6.1.4.1.1206.4.2. Each answer prints as
"<request-id> <address hex> <error status> <error index> <oid>=<hex> ..."."""

import argparse
import sys

import serial

from ntcip_station import BASE, COMMUNITY, crc16_x25, integer, oid_text, read_tlv, stuff, tlv


def encode_oid(text):
    arcs = [int(a) for a in text.split(".")]
    out = bytearray([arcs[0] * 40 + arcs[1]])
    for arc in arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.append(0x80 | (arc & 0x7F))
            arc >>= 7
        out += bytes(reversed(chunk))
    return bytes(out)


def get_request(request_id, oids):
    bindings = b"".join(tlv(0x30, tlv(0x06, encode_oid(BASE + o)) + b"\x05\x00") for o in oids)
    pdu = integer(request_id) + integer(0) + integer(0) + tlv(0x30, bindings)
    return tlv(0x30, integer(0) + tlv(0x04, COMMUNITY) + tlv(0xA0, pdu))


def frame(address, snmp, flag_inside):
    body = address + b"\x13\xc1" + snmp
    body += crc16_x25(body).to_bytes(2, "little")
    wire = stuff(body)
    if flag_inside:
        wire = wire[: len(wire) // 2] + b"\x7e" + wire[len(wire) // 2:]
    return b"\x7e" + wire + b"\x7e"


def parse_answer(body):
    """The printed line of an unstuffed frame body."""
    if crc16_x25(body[:-2]) != int.from_bytes(body[-2:], "little"):
        return None, "BAD crc " + body.hex().upper()
    at = 0
    while not body[at] & 1:
        at += 1
    address = body[: at + 1]
    _, message, _ = read_tlv(body[at + 3:-2], 0)
    _, _, pos = read_tlv(message, 0)
    _, _, pos = read_tlv(message, pos)
    _, pdu, _ = read_tlv(message, pos)
    _, request_id, pos = read_tlv(pdu, 0)
    _, status, pos = read_tlv(pdu, pos)
    _, index, pos = read_tlv(pdu, pos)
    _, bindings, _ = read_tlv(pdu, pos)
    words = []
    pos = 0
    while pos < len(bindings):
        _, binding, pos = read_tlv(bindings, pos)
        _, name, value_at = read_tlv(binding, 0)
        _, value, _ = read_tlv(binding, value_at)
        words.append("%s=%s" % (oid_text(name)[len(BASE):], value.hex().upper()))
    number = int.from_bytes(request_id, "big")
    return number, " ".join(
        [str(number), address.hex().upper(), str(int.from_bytes(status, "big")),
         str(int.from_bytes(index, "big"))] + words)


class Reader:
    def __init__(self, line):
        self.line = line
        self.buffer = b""

    def next_frame(self):
        """The next frame's unstuffed body, or None after the line's timeout."""
        while True:
            start = self.buffer.find(b"\x7e")
            while 0 <= start < len(self.buffer) - 1 and self.buffer[start + 1] == 0x7E:
                start += 1
            end = self.buffer.find(b"\x7e", start + 1) if start >= 0 else -1
            if end > start + 1:
                wire, self.buffer = self.buffer[start + 1:end], self.buffer[end:]
                out = bytearray()
                it = iter(wire)
                for b in it:
                    out.append(next(it) ^ 0x20 if b == 0x7D else b)
                return bytes(out)
            chunk = self.line.read(1)
            if not chunk:
                return None
            self.buffer += chunk + self.line.read(self.line.in_waiting)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("requests", nargs="+")
    args = parser.parse_args()
    line = serial.Serial(args.serial, 9600, timeout=10)
    reader = Reader(line)
    for item in args.requests:
        words = item.split(":")
        request_id, address, oids = int(words[0]), bytes.fromhex(words[1]), words[2].split(",")
        options = dict((w.split("=") + [""])[:2] for w in words[3:])
        line.write(bytes.fromhex(options.get("prefix", "")) +
                   frame(address, get_request(request_id, oids), "flag" in options))
        line.flush()
        if "none" in options:
            continue
        while True:
            body = reader.next_frame()
            if body is None:
                print("%d TIMEOUT" % request_id, flush=True)
                break
            number, text = parse_answer(body)
            print(text, flush=True)
            if number == request_id:
                break
    return 0


if __name__ == "__main__":
    sys.exit(main())
