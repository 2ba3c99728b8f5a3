#!/usr/bin/python3
"""An NTCIP camera station on a serial line, written from the framing alone:
HDLC frames (flags, stuffing, CRC-16/X-25 low byte first, one-byte station
address, control 0x13, protocol 0xC1) around SNMPv1 messages.

  ntcip_station.py --serial PATH --address N --record FILE

It answers a GetRequest for the objects it knows (noSuchName otherwise) and
records each frame it receives as "OK <station> <pdu tag> <oid> ..." or
"BAD <reason> <hex>".
"""

import argparse

import serial

COMMUNITY = b"tarvok"
BASE = "1.3.6.1.4.1.1206.4.2."
VALUES = {  # oid -> (tag, contents)
    BASE + "7.1.2.0": (0x02, (100).to_bytes(1, "big")),
    BASE + "7.1.3.0": (0x02, (35900).to_bytes(3, "big", signed=True)),
    BASE + "7.5.5.0": (0x04, b"\xc0"),
}


def crc16_x25(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def stuff(data):
    out = bytearray()
    for b in data:
        if b in (0x7E, 0x7D):
            out += bytes([0x7D, b ^ 0x20])
        else:
            out.append(b)
    return bytes(out)


def unstuff(data):
    out = bytearray()
    it = iter(data)
    for b in it:
        if b == 0x7D:
            out.append(next(it) ^ 0x20)
        elif b == 0x7E:
            raise ValueError("flag inside")
        else:
            out.append(b)
    return bytes(out)


def tlv(tag, contents):
    n = len(contents)
    if n < 128:
        head = bytes([tag, n])
    else:
        size = n.to_bytes((n.bit_length() + 7) // 8, "big")
        head = bytes([tag, 0x80 | len(size)]) + size
    return head + contents


def read_tlv(data, at):
    tag = data[at]
    n = data[at + 1]
    at += 2
    if n & 0x80:
        count = n & 0x7F
        n = int.from_bytes(data[at:at + count], "big")
        at += count
    if at + n > len(data):
        raise ValueError("length")
    return tag, data[at:at + n], at + n


def oid_text(contents):
    arcs = [contents[0] // 40, contents[0] % 40]
    value = 0
    for b in contents[1:]:
        value = value << 7 | (b & 0x7F)
        if not b & 0x80:
            arcs.append(value)
            value = 0
    return ".".join(str(a) for a in arcs)


def integer(value):
    return tlv(0x02, value.to_bytes(max(1, (value.bit_length() + 8) // 8), "big", signed=True))


def answer(snmp):
    """The GetResponse to a GetRequest, and the record's words."""
    tag, message, _ = read_tlv(snmp, 0)
    if tag != 0x30:
        raise ValueError("message tag")
    _, version, at = read_tlv(message, 0)
    _, community, at = read_tlv(message, at)
    pdu_tag, pdu, _ = read_tlv(message, at)
    if community != COMMUNITY:
        raise ValueError("community")
    _, request_id, at = read_tlv(pdu, 0)
    _, _, at = read_tlv(pdu, at)
    _, _, at = read_tlv(pdu, at)
    _, bindings, _ = read_tlv(pdu, at)
    names = []
    at = 0
    while at < len(bindings):
        _, binding, at = read_tlv(bindings, at)
        _, name, _ = read_tlv(binding, 0)
        names.append((name, oid_text(name)))
    status, index = 0, 0
    out = b""
    for number, (name, text) in enumerate(names, 1):
        value = VALUES.get(text)
        if value is None and status == 0:
            status, index = 2, number
        tag, contents = value if value else (0x05, b"")
        out += tlv(0x30, tlv(0x06, name) + tlv(tag, contents))
    body = tlv(0x02, request_id) + integer(status) + integer(index) + tlv(0x30, out)
    reply = tlv(0x30, tlv(0x02, version) + tlv(0x04, community) + tlv(0xA2, body))
    return reply, "%02X %s" % (pdu_tag, " ".join(t for _, t in names))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--address", type=int, required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    port = serial.Serial(args.serial, 9600, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    record = open(args.record, "a", buffering=1)
    buffer = b""
    while True:
        buffer += port.read(256)
        while True:
            start = buffer.find(b"\x7e")
            if start < 0:
                buffer = b""
                break
            while start + 1 < len(buffer) and buffer[start + 1] == 0x7E:
                start += 1
            end = buffer.find(b"\x7e", start + 1)
            if end < 0:
                buffer = buffer[start:]
                break
            wire, buffer = buffer[start + 1:end], buffer[end:]
            try:
                body = unstuff(wire)
                if len(body) < 5 or crc16_x25(body[:-2]) != int.from_bytes(body[-2:], "little"):
                    raise ValueError("crc")
                if not body[0] & 1 or body[1] != 0x13 or body[2] != 0xC1:
                    raise ValueError("header")
                station = body[0] >> 2
                reply, words = answer(body[3:-2])
            except (ValueError, IndexError) as error:
                record.write("BAD %s %s\n" % (error, wire.hex().upper()))
                continue
            record.write("OK %d %s\n" % (station, words))
            if station != args.address:
                continue
            frame = bytes([args.address * 4 + 1, 0x13, 0xC1]) + reply
            frame += crc16_x25(frame).to_bytes(2, "little")
            port.write(b"\x7e" + stuff(frame) + b"\x7e")


if __name__ == "__main__":
    main()
