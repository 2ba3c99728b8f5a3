#!/usr/bin/env python3
"""A stand-in for logind's inhibitor locks on the bus of DBUS_SYSTEM_BUS_ADDRESS.

Each Inhibit call is written to the record file (the first argument) as
"inhibit <what>|<who>|<why>|<mode>"; when the caller closes the descriptor it
was handed, "released" follows. "ready" is written once the name is owned.
"""

import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

RECORD = sys.argv[1]


def note(line):
    with open(RECORD, "a", encoding="utf-8") as record:
        record.write(line + "\n")


class Manager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        read_end, write_end = os.pipe()
        note("inhibit %s|%s|%s|%s" % (what, who, why, mode))
        GLib.io_add_watch(read_end, GLib.PRIORITY_DEFAULT, GLib.IO_HUP | GLib.IO_ERR,
                          self.hung_up)
        lock = dbus.types.UnixFd(write_end)
        os.close(write_end)
        return lock

    @staticmethod
    def hung_up(descriptor, _condition):
        note("released")
        os.close(descriptor)
        return False


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    Manager(bus, "/org/freedesktop/login1")
    note("ready")
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
