#pragma once
// Which character devices are serial lines: the kernel's table of tty drivers
// (/proc/tty/drivers) gives each driver its major number, its minor range and
// its type. A port is a device of a "serial" driver (ttyS, ttyUSB, ttyACM, ...)
// or the slave side of a pseudo-terminal ("pty:slave", what a modem emulator
// or the simulator offers). The console, /dev/tty, /dev/ptmx, virtual
// terminals and every device outside the table (/dev/null, /dev/zero, a
// watchdog) are not. Qt-free.

#include <string>
#include <string_view>

namespace tarn {

inline constexpr const char* kTtyDriversFile = "/proc/tty/drivers";

// True when (major, minor) belongs to a serial or pseudo-terminal slave
// driver of `drivers`, the text of /proc/tty/drivers.
bool IsSerialLineDevice(unsigned major, unsigned minor, std::string_view drivers);

// The text of /proc/tty/drivers; empty when it cannot be read (then no
// device counts as a serial line).
std::string ReadTtyDrivers();

}  // namespace tarn
