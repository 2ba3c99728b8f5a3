#!/usr/bin/env python3
"""Writes KvxIds.inc, the property id table of the maker's protocol.

Reads the id table as Markdown rows on standard input, any number of
(id, name) column pairs per row:

    | 1 | `NLX_KMGID_MODEL` | 2 | `NLX_KMGID_MODE` | 3 | `NLX_KMGID_MODE_UBOOT` |

and writes one NLX_KVX_ID(value, name, secret) row per id, sorted by value,
to standard output. Secret ids are those whose values are passwords, keys or
communities: their values are masked in every trace.

    python3 KvxIds.py < id-table.md > KvxIds.inc
"""

import re
import sys

SECRET = {
    236,   # user passwords
    416,   # external authentication shared key
    562,   # NTCIP community
    570,   # SNMP read community
    592,   # SNMP write community
    1085,  # network video source passwords
    2216,  # action-list video source passwords
    2694,  # server password
}

PAIR = re.compile(r"\|\s*(\d+)\s*\|\s*`(NLX_KMGID_[A-Z0-9_]+)`")


def main():
    ids = {}
    for line in sys.stdin:
        for value, name in PAIR.findall(line):
            value = int(value)
            if value in ids and ids[value] != name:
                sys.exit("id %d has two names: %s, %s" % (value, ids[value], name))
            ids[value] = name
    if len(set(ids.values())) != len(ids):
        sys.exit("a name is used for two ids")
    missing = SECRET - ids.keys()
    if missing:
        sys.exit("secret ids not in the table: %s" % sorted(missing))
    out = sys.stdout
    out.write("// The property ids of the maker's protocol: value, name, secret value.\n")
    out.write("// Written by KvxIds.py; edit the table it reads, not this file.\n")
    out.write("// clang-format off\n")
    for value in sorted(ids):
        out.write("NLX_KVX_ID(%d, %s, %d)\n" % (value, ids[value], 1 if value in SECRET else 0))
    out.write("// clang-format on\n")


if __name__ == "__main__":
    main()
