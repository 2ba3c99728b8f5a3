#!/usr/bin/python3
"""A FAST device for the sequence tests, written from the frame form alone:
it records every frame it takes as one line of hexadecimal ("BAD " in front
when the frame's CRC is not binascii.crc_hqx(frame[:-2], 0)) and answers the
requests that wait for one.

  fast_device.py --serial PATH --record FILE [--control FILE]

Frame: Addr | FDT | FDID (2) | Flg | Seq | Len (2) | payload | CRC (2); a
reply sets the response bit (0x10) of Flg and carries a PrbCode of 0 before
the CRC. The device answers a mode request (kind 7, command without bit 7)
with its pan status and a pan read (0x0D) with 123 degrees; commands with
bit 7 set are not answered.
"""

import argparse
import binascii


def reply(request, payload):
    body = bytearray(request[:4])
    body += bytes([(request[4] & 0x0F) | 0x10, request[5]])
    length = len(body) + 2 + len(payload) + 1 + 2
    body += bytes([length >> 8, length & 0xFF]) + bytes(payload) + b"\x00"
    crc = binascii.crc_hqx(bytes(body), 0)
    return bytes(body) + bytes([crc >> 8, crc & 0xFF])


def answer(frame):
    kind = frame[4] & 0x0F
    payload = frame[8:-2]
    if kind != 7 or not payload or payload[0] & 0x80:
        return None
    if payload[0] == 0x02:  # pan status: stopped
        return reply(frame, [0x02, 0x00, 0x00])
    if payload[0] == 0x0D:  # pan read: 123 degrees
        return reply(frame, [0x0D, 0x00, 0x7B])
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--control")
    args = parser.parse_args()
    import serial

    open(args.record, "a").close()
    port = serial.Serial(args.serial, 9600, bytesize=8, parity="N", stopbits=1, timeout=0.2)
    with open(args.record + ".ready", "w") as f:
        f.write("ready\n")
    buffer = bytearray()
    while True:
        buffer += port.read(64)
        while len(buffer) >= 10:
            length = buffer[6] << 8 | buffer[7]
            if length < 10 or length >= 512:
                del buffer[:1]
                continue
            if len(buffer) < length:
                break
            frame = bytes(buffer[:length])
            del buffer[:length]
            good = binascii.crc_hqx(frame[:-2], 0) == (frame[-2] << 8 | frame[-1])
            with open(args.record, "a") as f:
                f.write(("" if good else "BAD ") + frame.hex().upper() + "\n")
            out = answer(frame) if good else None
            if out:
                port.write(out)


if __name__ == "__main__":
    main()
