#!/usr/bin/env python3
"""A null modem with line speeds: two pseudo-terminals whose slave ends are
linked under the names given, carrying bytes between them only while both
ends are set to the same speed (a device at another rate hears noise, here
nothing). Each chunk from A is recorded as "B<speed> <hex>" when carried or
"X<speed> <hex>" when dropped (A's speed), so a test can read the rates tried.

usage: speed_gate.py A_LINK B_LINK RECORD"""

import fcntl
import os
import select
import signal
import struct
import sys
import termios
import tty

TCGETS2 = 0x802C542A


def speed(master):
    # The slave's settings, read through the master; a speed set as a number
    # (BOTHER) is only in the termios2 form.
    raw = fcntl.ioctl(master, TCGETS2, bytes(44))
    return struct.unpack_from("I", raw, 40)[0]


def open_end(link):
    master, slave = os.openpty()
    tty.setraw(slave, termios.TCSANOW)
    try:
        os.unlink(link)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(slave), link)
    # The slave stays open here: a master read then never ends with EIO
    # while the far program reopens its line.
    return master, slave


def main():
    a_link, b_link, record = sys.argv[1:4]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    ends = [open_end(a_link), open_end(b_link)]
    masters = [ends[0][0], ends[1][0]]
    with open(record + ".ready", "w"):
        pass
    out = open(record, "a", buffering=1)
    try:
        while True:
            readable, _, _ = select.select(masters, [], [])
            for i, master in enumerate(masters):
                if master not in readable:
                    continue
                data = os.read(master, 4096)
                here, there = speed(master), speed(masters[1 - i])
                tag = "B" if here == there else "X"
                if i == 0:
                    out.write("%s%d %s\n" % (tag, here, data.hex().upper()))
                if here == there:
                    os.write(masters[1 - i], data)
    finally:
        for link in (a_link, b_link):
            try:
                os.unlink(link)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
