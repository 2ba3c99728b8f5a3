#!/usr/bin/python3
"""Splits a baseline JPEG into RTP/JPEG packets (RFC 2435), Q 255 with the
quantisation tables in-band, written as records of a 2-byte big-endian length
and the RTP packet.

    rtp_jpeg.py picture.jpg packets.bin [fragment-size]
"""
import struct
import sys


def segments(data):
    at = 2  # after SOI
    while at < len(data):
        if data[at] != 0xFF:
            raise SystemExit("not a marker at %d" % at)
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        body = data[at + 4:at + 2 + length]
        yield marker, body, at + 2 + length
        if marker == 0xDA:
            return
        at += 2 + length


def main():
    data = open(sys.argv[1], "rb").read()
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    tables = {}
    width = height = kind = None
    scan = None
    for marker, body, end in segments(data):
        if marker == 0xDB:
            at = 0
            while at < len(body):
                if body[at] >> 4:
                    raise SystemExit("16-bit tables are not sent here")
                tables[body[at] & 0x0F] = body[at + 1:at + 65]
                at += 65
        elif marker == 0xC0:
            height, width = struct.unpack(">HH", body[1:5])
            sampling = body[7]
            kind = {0x21: 0, 0x22: 1}[sampling]
        elif marker == 0xDA:
            scan = data[end:]
    if scan.endswith(b"\xff\xd9"):
        scan = scan[:-2]
    qtables = tables[0] + tables[1]
    out = open(sys.argv[2], "wb")
    offset, sequence = 0, 1000
    while offset < len(scan):
        chunk = scan[offset:offset + size]
        last = offset + len(chunk) == len(scan)
        payload = struct.pack(">B3sBBBB", 0, offset.to_bytes(3, "big"), kind, 255,
                              width // 8, height // 8)
        if offset == 0:
            payload += struct.pack(">BBH", 0, 0, len(qtables)) + qtables
        payload += chunk
        header = struct.pack(">BBHII", 0x80, (0x80 if last else 0) | 26, sequence, 90000,
                             0x1234)
        packet = header + payload
        out.write(struct.pack(">H", len(packet)) + packet)
        offset += len(chunk)
        sequence += 1


main()
