#!/usr/bin/python3
"""Answers the learn tests' maker-protocol probe as several devices.

usage: kvx_responder.py udp PORT ADDRESS[,ADDRESS...] LOG
       kvx_responder.py tcp PORT ADDRESS LOG

Frames as frame_responder.py (7E, length, sequence, payload, sum). A probe's
payload is "I" and the MAC addresses the devices are to ignore, separated by
commas. Device i (from 1) has the MAC 00-1A-2B-3C-4D-0i and answers from its
own address with "6|Device i|<MAC>|<version>" unless its MAC is ignored. UDP:
the probe arrives on a socket of every address (a broadcast); each device
answers from a socket bound to its address. TCP: one device; each accepted
connection is written to the log as "connection", each probe as "probe".
"""
import socket
import sys
import threading

VERSION = "5.2.10r 2025/03/01 12:00:00"


def frame(seq, payload):
    body = bytes([len(payload), seq & 0xFF]) + payload
    return b"\x7e" + body + bytes([sum(body) & 0xFF])


def frames(data):
    """(seq, payload) of every whole frame, and the rest."""
    out = []
    while True:
        start = data.find(b"\x7e")
        if start < 0:
            return out, b""
        data = data[start:]
        if len(data) < 2 or len(data) < 4 + data[1]:
            return out, data
        total = 4 + data[1]
        out.append((data[2], data[3:total - 1]))
        data = data[total:]


def answers(payload, count):
    text = payload.decode("ascii", "replace")
    ignored = set(text[1:].split(",")) if text.startswith("I") else set()
    for i in range(1, count + 1):
        mac = "00-1A-2B-3C-4D-%02X" % i
        if mac not in ignored:
            yield i, ("6|Device %d|%s|%s" % (i, mac, VERSION)).encode()


def log(path, line):
    with open(path, "a") as f:
        f.write(line + "\n")


def udp(port, addresses, path):
    senders = []
    for a in addresses:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((a, 0))
        senders.append(s)
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    listener.bind(("0.0.0.0", port))
    while True:
        data, peer = listener.recvfrom(4096)
        for seq, payload in frames(data)[0]:
            log(path, "probe " + payload.decode("ascii", "replace"))
            for i, reply in answers(payload, len(addresses)):
                senders[i - 1].sendto(frame(seq, reply), peer)


def tcp(port, address, path):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(4)
    while True:
        connection, _ = listener.accept()
        log(path, "connection")
        threading.Thread(target=serve, args=(connection, path), daemon=True).start()


def serve(connection, path):
    pending = b""
    while True:
        data = connection.recv(4096)
        if not data:
            return
        found, pending = frames(pending + data)
        for seq, payload in found:
            log(path, "probe " + payload.decode("ascii", "replace"))
            for _, reply in answers(payload, 1):
                connection.sendall(frame(seq, reply))


if __name__ == "__main__":
    kind, port, addresses, path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    if kind == "udp":
        udp(port, addresses.split(","), path)
    else:
        tcp(port, addresses, path)
