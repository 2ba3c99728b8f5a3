#!/usr/bin/python3
"""Answers the learn tests' model probe on stdin/stdout (socat EXEC).

Frames as frame_responder.py: 7E, payload length, sequence byte, payload, and
the sum of the length, sequence and payload bytes modulo 256. A probe's
payload is "B<baud> A<device address>" as the controller sent it; the answer
is "M<model> A<own address>", also to a probe for another address (a
multi-drop device that answers from its own address). Probes at another baud
rate than the one given get no answer. Every probe is written to the log
file as one line, before it is answered.

usage: learn_responder.py LOG BAUD ADDRESS MODEL   (BAUD 0: every rate)
"""
import os
import sys


def frame(seq, payload):
    body = bytes([len(payload), seq & 0xFF]) + payload
    return b"\x7e" + body + bytes([sum(body) & 0xFF])


def main():
    log_path, baud, address, model = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    pending = b""
    while True:
        data = os.read(0, 4096)
        if not data:
            return
        pending += data
        while True:
            start = pending.find(b"\x7e")
            if start < 0:
                pending = b""
                break
            pending = pending[start:]
            if len(pending) < 2 or len(pending) < 4 + pending[1]:
                break
            total = 4 + pending[1]
            seq, payload = pending[2], pending[3:total - 1]
            pending = pending[total:]
            with open(log_path, "a") as log:
                log.write(payload.decode("ascii", "replace") + "\n")
            fields = {f[:1]: f[1:] for f in payload.decode("ascii", "replace").split()}
            if baud and fields.get("B") != str(baud):
                continue
            os.write(1, frame(seq, ("M%s A%s" % (model, address)).encode()))


if __name__ == "__main__":
    main()
