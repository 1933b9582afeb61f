/*
 * Puts the ConnectionLink interface over the window's serial port, poll machine and port
 * catalogue. Every call except openPort goes straight to the port or the machine.
 */
#include "panel/PanelLink.h"

#include "link/PollMachine.h"
#include "platform/PortCatalog.h"
#include "platform/SerialPort.h"

namespace tarn {

PanelLink::PanelLink(SerialPort& port, PollMachine& machine, const PortCatalog& catalog)
    : port_(port), machine_(machine), catalog_(catalog) {}

bool PanelLink::openPort(std::uint8_t comNumber, int& errorNumber, std::string& errorText) {
  // On success the error outputs are left untouched, and only a failed open copies the port's
  // error number and text into them.
  if (catalog_.open(port_, comNumber)) return true;
  errorNumber = port_.errorNumber();
  errorText = port_.errorText().toStdString();
  return false;
}

void PanelLink::closePort() { port_.close(); }
bool PanelLink::isPortOpen() const { return port_.isOpen(); }
bool PanelLink::write(std::string_view bytes) { return port_.write(bytes); }
void PanelLink::startHandshake() { machine_.startHandshake(); }
void PanelLink::startPolling() { machine_.startPolling(); }
void PanelLink::stopLink() { machine_.stop(); }

// Free and Busy map to themselves, and any other catalogue status counts as Absent.
PortState ProbePort(const PortCatalog& catalog, int n) {
  switch (catalog.probe(n)) {
    case PortStatus::Free: return PortState::Free;
    case PortStatus::Busy: return PortState::Busy;
    case PortStatus::Absent: break;
  }
  return PortState::Absent;
}

}  // namespace tarn
