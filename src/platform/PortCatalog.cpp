/*
 * Maps COM port numbers to device paths, with a per-port setting overriding the built-in ranges,
 * and tests or opens ports through SerialPort; probe and open both find the device through
 * device().
 */
#include "platform/PortCatalog.h"

#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

namespace tarn {

std::string PortCatalog::DefaultDevice(int n) {
  // Each range counts from zero: COM 1 is /dev/ttyS0, COM 5 /dev/ttyUSB0, COM 21 /dev/ttyACM0 and
  // COM 32 /dev/ttyACM11.
  if (n >= 1 && n <= 4) return "/dev/ttyS" + std::to_string(n - 1);
  if (n >= 5 && n <= 20) return "/dev/ttyUSB" + std::to_string(n - 5);
  if (n >= 21 && n <= kMaxPort) return "/dev/ttyACM" + std::to_string(n - 21);
  return {};
}

std::string PortCatalog::PortName(int n) { return "COM " + std::to_string(n); }

std::string PortCatalog::device(int n) const {
  // COM 0 passes this check, so only a PortDevice0 setting gives it a device.
  if (n < 0 || n > kMaxPort) return {};
  std::string configured = settings_.get("PortDevice" + std::to_string(n));
  if (!configured.empty()) return configured;
  return DefaultDevice(n);
}

PortState PortCatalog::probe(int n) const {
  const std::string dev = device(n);
  if (dev.empty()) return PortState::Absent;
  SerialPort port;
  if (port.open(QString::fromStdString(dev))) {
    port.close();
    return PortState::Free;
  }
  switch (port.errorNumber()) {
    case SerialPort::kErrorBusy: return PortState::Busy;
    case SerialPort::kErrorDenied: return PortState::Denied;
    default: return PortState::Absent;
  }
}

bool PortCatalog::open(SerialPort& port, int n) const {
  return port.open(QString::fromStdString(device(n)), QString::fromStdString(PortName(n)));
}

}  // namespace tarn
