#!/usr/bin/python3
"""A scripted TI DM36x ROM in UART boot mode on a serial line.

It announces itself with " BOOTME" (stray announcements and a split one
first) until the host acknowledges, then checks the exchange in its order:
the CRC (the complement of zlib.crc32 of the UBL), the length, the start
address, the 256 entries of the CRC table and the UBL text, and answers
BEGIN, DONE, DONE and "???". One line per step goes to the record file
("OK <what>" or "BAD <what> <detail>"); the UBL it decoded goes to the
output file.
"""
import argparse
import time
import zlib
import serial

BOOTME = b" BOOTME\x00"
ACK = b"    ACK\x00"
BEGIN = b"  BEGIN\x00"
DONE = b"   DONE\x00"


def table():
    entries = []
    for i in range(256):
        crc = i
        for _ in range(8):
            crc = (crc >> 1) ^ 0xEDB88320 if crc & 1 else crc >> 1
        entries.append(crc)
    return entries


class Line:
    def __init__(self, port):
        self.port = serial.Serial(port, 115200, timeout=0.05)
        self.held = b""

    def read(self, n, seconds=10):
        end = time.time() + seconds
        while len(self.held) < n and time.time() < end:
            self.held += self.port.read(n - len(self.held))
        data, self.held = self.held[:n], self.held[n:]
        return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("--record", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    line = Line(args.port)
    record = open(args.record, "a", buffering=1)
    open(args.record + ".ready", "w").close()

    def check(what, ok, detail=""):
        record.write(("OK %s\n" % what) if ok else ("BAD %s %s\n" % (what, detail)))
        return ok

    # Stray announcements and noise, then one every 400 ms (in two writes)
    # until the host answers.
    line.port.write(b"xx" + BOOTME + BOOTME)
    while True:
        line.port.write(BOOTME[:4])
        time.sleep(0.02)
        line.port.write(BOOTME[4:])
        line.held += line.port.read(64)
        if line.held:
            break
        time.sleep(0.4)
    if not check("ack", line.read(8) == ACK, line.held.hex()):
        return
    crc = line.read(8)
    length = int(line.read(4), 16)
    check("start", line.read(4) == b"0100")
    check("begin", line.read(4) == b"0000")
    line.port.write(BEGIN)
    expected = table()
    entries = [int(line.read(8), 16) for _ in range(256)]
    check("table", entries == expected)
    check("tableend", line.read(4) == b"0000")
    line.port.write(DONE)
    text = line.read(2 * length)
    ubl = b""
    for i in range(0, len(text) - len(text) % 8, 8):
        ubl += int(text[i:i + 8], 16).to_bytes(4, "little")
    tail = text[len(text) - len(text) % 8:]
    ubl += bytes(reversed(bytes.fromhex(tail.decode())))
    check("length", len(ubl) == length, "%d %d" % (len(ubl), length))
    wanted = "%08x" % (~zlib.crc32(ubl) & 0xFFFFFFFF)
    check("crc", crc.decode() == wanted, "%s %s" % (crc.decode(), wanted))
    check("lowercase", text == text.lower() and crc == crc.lower())
    open(args.output, "wb").write(ubl)
    line.port.write(DONE)
    time.sleep(0.05)
    line.port.write(b"???")
    record.write("END\n")
    time.sleep(1)


if __name__ == "__main__":
    main()
