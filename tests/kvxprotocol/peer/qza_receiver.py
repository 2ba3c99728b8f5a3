#!/usr/bin/python3
"""A scripted XMODEM-CRC receiver on a serial line: the boot loader of an
analog camera (--role camera) or the text menu of the RCU (--role rcu).

It checks each packet on its own (number, its complement, CRC-16 of
binascii.crc_hqx) and writes one line per event to the record file:
  PKT <number> OK <data hex> | PKT <number> BAD <reason>, NAK <number> <data hex>,
  CAN <number>,
  EOT, MENU <key>, WAKE
The data of each accepted packet is appended to the output file once.
With --cohu it also answers Cohu requests (F8 ...) as the Cohu link tests'
unit does (cohu_unit.py), which records them as "OK <command>".
"""
import argparse
import binascii
import os
import sys
import serial

SOH, EOT, ACK, NAK, CAN = 0x01, 0x04, 0x06, 0x15, 0x18
MENU = {
    b"\n": b"RCU main menu\r\nEnter your choice now:",
    b"2": b"Download\r\n   Q to Quit    C to initiate download sequence:",
    b"c": b"\r\nKVX:",
    b"=": b"\r\n-SEND FILE NOW-C",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("--record", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--role", choices=["camera", "rcu"], default="camera")
    # NAK packet 1 this many times before it is taken (-1: always).
    parser.add_argument("--naks", type=int, default=0)
    # Answer this packet number with a cancel.
    parser.add_argument("--cancel-at", type=int, default=0)
    # Answer Cohu requests too (the camera's own protocol before and after).
    parser.add_argument("--cohu", action="store_true")
    args = parser.parse_args()
    unit = None
    if args.cohu:
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "protocols-cohu-pelco-ntcip", "peer"))
        import cohu_unit
        unit = cohu_unit.Unit(1, args.record, None)

    line = serial.Serial(args.port, 19200, timeout=0.05)
    record = open(args.record, "a", buffering=1)
    output = open(args.output, "wb", buffering=0)
    open(args.record + ".ready", "w").close()
    held = b""
    expected = 1
    naks = 0
    while True:
        held += line.read(256)
        while held:
            if held[0] == SOH:
                if len(held) < 133:
                    break
                packet, held = held[:133], held[133:]
                number, check, data = packet[1], packet[2], packet[3:131]
                crc = (packet[131] << 8) | packet[132]
                if number != 255 - check:
                    record.write("PKT %d BAD check\n" % number)
                    line.write(bytes([NAK]))
                elif crc != binascii.crc_hqx(data, 0):
                    record.write("PKT %d BAD crc\n" % number)
                    line.write(bytes([NAK]))
                elif args.cancel_at and number == args.cancel_at:
                    record.write("CAN %d\n" % number)
                    line.write(bytes([CAN, CAN]))
                elif number == 1 and (args.naks < 0 or naks < args.naks):
                    naks += 1
                    record.write("NAK %d %s\n" % (number, data.hex()))
                    line.write(bytes([NAK]))
                else:
                    if number == expected & 0xFF:
                        output.write(data)
                        expected += 1
                    record.write("PKT %d OK %s\n" % (number, data.hex()))
                    line.write(bytes([ACK]))
            elif held[0] == EOT:
                held = held[1:]
                record.write("EOT\n")
                line.write(bytes([ACK]))
            elif args.role == "camera" and held.startswith(b"===="):
                held = held[4:]
                record.write("WAKE\n")
                line.write(b"C")
            elif args.role == "camera" and b"====".startswith(held):
                break  # the rest of the wake-up text is still to come
            elif unit and held[0] == 0xF8:
                found, rest = cohu_unit.frames(held)
                if not found:
                    break  # the rest of the request is still to come
                held = rest
                for frame in found:
                    for piece in unit.handle(frame):
                        line.write(piece)
            elif args.role == "rcu" and held[:1] in MENU:
                key, held = held[:1], held[1:]
                record.write("MENU %r\n" % key.decode())
                line.write(MENU[key])
            else:
                held = held[1:]


if __name__ == "__main__":
    main()
