#pragma once
// The COM ports the panel offers, COM 0 .. COM 32, and the device behind each.
// The setting PortDevice<n> names the device of COM n; without it COM 1-4 are
// /dev/ttyS0-3, COM 5-20 /dev/ttyUSB0-15 and COM 21-32 /dev/ttyACM0-11
// (COM 0 has no device of its own). A port is free when it opens exclusively
// (and is closed again at once).

#include <string>

#include "link/PortState.h"

namespace tarn {

class SerialPort;
class SettingsStore;

class PortCatalog {
 public:
  static constexpr int kMaxPort = 32;

  explicit PortCatalog(const SettingsStore& settings) : settings_(settings) {}

  // The device of COM n without a setting; "" for COM 0 and beyond COM 32.
  static std::string DefaultDevice(int n);
  // "COM" + one blank + n.
  static std::string PortName(int n);

  // The device of COM n: the setting PortDevice<n> when it is not empty,
  // otherwise the default; "" when COM n has none.
  std::string device(int n) const;

  // Absent: no device, or it cannot be opened for another reason than being
  // held or refused. Busy: another program holds it. Denied: the user may not
  // open it. Free: it opens.
  PortState probe(int n) const;

  // Opens COM n on `port`; false with the port's error number and text.
  bool open(SerialPort& port, int n) const;

 private:
  const SettingsStore& settings_;
};

}  // namespace tarn
