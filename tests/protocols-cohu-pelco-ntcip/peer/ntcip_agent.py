#!/usr/bin/env python3
"""An NTCIP 1205 camera behind snmpd: a pass_persist handler for
1.3.6.1.4.1.1206.4.2 that serves a few of the camera objects and records
every set ("SET <oid> <type> <value>") in the record file."""

import argparse
import sys

BASE = ".1.3.6.1.4.1.1206.4.2"


def hex_bytes(*values):
    return ["octet", " ".join("%02x" % v for v in values)]


# oid tail -> [type, value, writable]
OBJECTS = {
    "6.1.2.0": ["integer", "2", False],           # globalMaxModules
    "6.1.3.1.1.1": ["integer", "1", False],       # moduleNumber.1
    "6.1.3.1.1.2": ["integer", "2", False],
    "6.1.3.1.4.1": ["string", "Board", False],    # moduleModel
    "6.1.3.1.4.2": ["string", "Quillarbor RT418", False],
    "6.1.3.1.5.1": ["string", "", False],         # moduleVersion
    "6.1.3.1.5.2": ["string", "20240131 - v3.2.1", False],
    "6.1.3.1.6.1": ["integer", "2", False],       # moduleType
    "6.1.3.1.6.2": ["integer", "3", False],
    "7.1.2.0": ["integer", "100", False],         # rangePanLeftLimit
    "7.1.3.0": ["integer", "35900", False],       # rangePanRightLimit
    "7.3.1.0": ["integer", "1", True],            # presetGotoPosition
    "7.3.2.0": ["integer", "1", True],            # presetStorePosition
    "7.3.3.0": ["integer", "3", False],           # presetQueryPosition
    "7.4.1.0": hex_bytes(0, 0, 0, 0) + [True],    # positionPan
    "7.4.2.0": hex_bytes(0, 0, 0, 0) + [True],    # positionTilt
    "7.4.6.0": ["integer", "9000", True],         # positionQueryPan
    "7.4.7.0": ["integer", "500", True],          # positionQueryTilt
    "7.5.1.0": hex_bytes(0x80, 0x00) + [True],    # systemCameraFeatureControl
    "7.5.2.0": hex_bytes(0x80) + [False],         # systemCameraFeatureStatus
    "7.5.4.0": hex_bytes(0x00, 0x00) + [True],    # systemLensFeatureControl
    "7.5.5.0": hex_bytes(0xC0) + [False],         # systemLensFeatureStatus
    "7.6.6.0": hex_bytes(15, 2) + [True],         # alarmPresureHighLowThreshold
    "7.6.7.0": hex_bytes(12) + [False],           # alarmPresureCurrentValue
    "7.11.1.0": ["integer", "0", True],           # menuActive
    "7.11.2.0": ["string", "", True],             # menuControl, of the wrong type
}


def key(oid):
    tail = oid[len(BASE) + 1:] if oid.startswith(BASE + ".") else None
    return tail if tail in OBJECTS else None


def arcs(tail):
    return [int(a) for a in tail.split(".")]


def answer(out, tail):
    kind, value, _ = OBJECTS[tail]
    out.write("%s.%s\n%s\n%s\n" % (BASE, tail, kind, value))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    record = open(args.record, "a", buffering=1)
    out = sys.stdout
    while True:
        line = sys.stdin.readline()
        if not line:
            return
        command = line.strip()
        if command == "PING":
            out.write("PONG\n")
        elif command == "get":
            tail = key(sys.stdin.readline().strip())
            if tail:
                answer(out, tail)
            else:
                out.write("NONE\n")
        elif command == "getnext":
            oid = sys.stdin.readline().strip()
            wanted = arcs(oid[len(BASE) + 1:]) if oid.startswith(BASE + ".") else []
            later = sorted((t for t in OBJECTS if arcs(t) > wanted), key=arcs)
            if later:
                answer(out, later[0])
            else:
                out.write("NONE\n")
        elif command == "set":
            oid = sys.stdin.readline().strip()
            kind, _, value = sys.stdin.readline().strip().partition(" ")
            tail = key(oid)
            if not tail or not OBJECTS[tail][2]:
                out.write("not-writable\n")
            elif kind != OBJECTS[tail][0] and {kind, OBJECTS[tail][0]} != {"string", "octet"}:
                out.write("wrong-type\n")
            else:
                OBJECTS[tail][1] = value.strip('"')
                record.write("SET %s %s %s\n" % (tail, kind, value))
                out.write("DONE\n")
        out.flush()


if __name__ == "__main__":
    main()
