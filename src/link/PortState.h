#pragma once
// Whether a serial port can be opened, as the port lists show it. Qt-free.

#include <cstdint>

namespace tarn {

enum class PortState : std::uint8_t {
  Absent,  // no such device
  Free,    // it opens
  Busy,    // another program holds it
  Denied,  // the user may not open it (not in the group that owns serial ports)
};

}  // namespace tarn
