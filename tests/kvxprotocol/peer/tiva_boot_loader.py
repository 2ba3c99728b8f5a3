#!/usr/bin/python3
"""A scripted TI Tiva serial boot loader on a serial line.

It takes auto-baud (0x55 0x55) and the packets [size][checksum][command
args...] of ping (0x20), download (0x21), get status (0x23), send data
(0x24) and reset (0x25), checks each packet's size and checksum, and
answers ACK (0xCC) or NAK (0x33); get status is answered with an ACK and
the status packet [0x03][checksum][status], which the host acknowledges
with 0x00 0xCC. The data sent after a download is written to the output
file at the reset. One line per event goes to the record file.

With --visca it also answers the camera block's stand-in frames
(81 01 id-high id-low args... FF) of the internal camera link: the model
inquiry (0x6F03) with the model code and the version text, anything else
with 90 41 FF.
"""
import argparse
import time
import serial

ACK = 0xCC
NAK = 0x33
SUCCESS = 0x40
INVALID_CMD = 0x42
CRC_FAIL = 0x45


class Line:
    def __init__(self, port):
        self.port = serial.Serial(port, 115200, timeout=0.05)

    def read(self, n, seconds=5):
        data = b""
        end = time.time() + seconds
        while len(data) < n and time.time() < end:
            data += self.port.read(n - len(data))
        return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("--record", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--silent", action="store_true", help="answer nothing")
    parser.add_argument("--nak-pings", action="store_true")
    parser.add_argument("--need-auto-baud", action="store_true",
                        help="ignore everything before the first auto-baud")
    parser.add_argument("--nak-data", type=int, default=0,
                        help="NAK the send data packet of this number (from 1)")
    parser.add_argument("--visca", default="",
                        help="model code (4 hex digits) and version text, as 001A:1.2.3.r")
    args = parser.parse_args()
    line = Line(args.port)
    record = open(args.record, "a", buffering=1)
    open(args.record + ".ready", "w").close()

    synced = not args.need_auto_baud
    status = SUCCESS
    image = b""
    data_packets = 0
    while True:
        first = line.read(1, 3600)
        if not first:
            continue
        if args.silent:
            continue
        b = first[0]
        if b == 0x55:
            if line.read(1) == b"\x55":
                synced = True
                record.write("OK autobaud\n")
                line.port.write(bytes([ACK]))
            continue
        if b == 0x81 and args.visca:
            frame = first
            while not frame.endswith(b"\xFF"):
                more = line.read(1)
                if not more:
                    break
                frame += more
            code, version = args.visca.split(":", 1)
            if frame[2:4] == b"\x6F\x03":
                answer = b"\x90" + bytes.fromhex(code) + version.encode() + b"\xFF"
            else:
                answer = b"\x90\x41\xFF"
            record.write("OK visca %s\n" % frame[2:4].hex())
            line.port.write(answer)
            continue
        if not synced:
            continue
        if b == 0x00:
            record.write("OK ack\n" if line.read(1) == bytes([ACK]) else "BAD ack\n")
            continue
        if b < 3:
            record.write("BAD size %d\n" % b)
            continue
        rest = line.read(b - 1)
        if len(rest) != b - 1:
            record.write("BAD short %d %d\n" % (b, len(rest) + 1))
            continue
        checksum, command, data = rest[0], rest[1], rest[2:]
        if (command + sum(data)) % 256 != checksum:
            record.write("BAD checksum\n")
            line.port.write(bytes([NAK]))
            status = CRC_FAIL
            continue
        if command == 0x20:
            record.write("OK ping\n")
            line.port.write(bytes([NAK if args.nak_pings else ACK]))
        elif command == 0x21:
            address = int.from_bytes(data[0:4], "big")
            count = int.from_bytes(data[4:8], "big")
            record.write("OK download %d %d\n" % (address, count))
            image = b""
            status = SUCCESS
            line.port.write(bytes([ACK]))
        elif command == 0x23:
            record.write("OK status\n")
            line.port.write(bytes([ACK, 0x03, status, status]))
        elif command == 0x24:
            data_packets += 1
            if data_packets == args.nak_data:
                record.write("NAK data %d\n" % len(data))
                status = CRC_FAIL
                line.port.write(bytes([NAK]))
                continue
            record.write("OK data %d\n" % len(data))
            image += data
            status = SUCCESS
            line.port.write(bytes([ACK]))
        elif command == 0x25:
            record.write("OK reset\n")
            line.port.write(bytes([ACK]))
            open(args.output, "wb").write(image)
            record.write("END\n")
        else:
            record.write("BAD command %02x\n" % command)
            status = INVALID_CMD
            line.port.write(bytes([NAK]))


if __name__ == "__main__":
    main()
