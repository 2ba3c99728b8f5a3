#!/usr/bin/python3
"""Answers the link tests' frame protocol on stdin/stdout (socat EXEC).

A frame is 7E, payload length, sequence byte, payload, and the sum of the
length, sequence and payload bytes modulo 256. The first payload byte says
how to answer:
  E  echo the frame          G  three bytes of garbage, then the echo
  W  a frame numbered one higher, then the echo
  S  no answer               C  end (the connection closes)
  F  frames numbered one higher every 30 ms for 3 s, never the echo
  O  the echo, then 300 ms later an unasked frame
"""
import os
import sys
import time


def frame(seq, payload):
    body = bytes([len(payload), seq & 0xFF]) + payload
    return b"\x7e" + body + bytes([sum(body) & 0xFF])


def send(data):
    os.write(1, data)


def answer(seq, payload):
    command = payload[:1]
    if command == b"E":
        send(frame(seq, payload))
    elif command == b"G":
        send(b"\x00\x00\x00" + frame(seq, payload))
    elif command == b"W":
        send(frame(seq + 1, b"wrong"))
        send(frame(seq, payload))
    elif command == b"C":
        sys.exit(0)
    elif command == b"F":
        end = time.monotonic() + 3
        while time.monotonic() < end:
            send(frame(seq + 1, b"wrong"))
            time.sleep(0.03)
    elif command == b"O":
        send(frame(seq, payload))
        time.sleep(0.3)
        send(frame(seq + 7, b"unasked"))


def main():
    pending = b""
    while True:
        data = os.read(0, 4096)
        if not data:
            return
        pending += data
        while len(pending) >= 2:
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
            answer(seq, payload)


if __name__ == "__main__":
    main()
