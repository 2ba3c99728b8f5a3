#pragma once
// The serial ports of the machine, found without opening any: opening a tty
// can toggle its modem lines and reset what hangs on it.

#include <string>
#include <vector>

// Where the kernel lists its ttys.
inline constexpr const char* NLX_TTY_CLASS_FOLDER = "/sys/class/tty";

// The names ("ttyS0", "ttyUSB0") of the entries of the folder that have a
// device behind them, sorted; none when the folder cannot be read.
std::vector<std::wstring> NLX_EnumerateSerialPorts(const std::string& ttyClassFolder);
