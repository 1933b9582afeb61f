#pragma once
// The ConnectionLink of the program: the main window's serial port and poll
// machine, with COM n found through the port catalogue.

#include "panel/ConnectionLink.h"
#include "panel/Registry.h"

namespace tarn {

class PollMachine;
class PortCatalog;
class SerialPort;

class PanelLink : public ConnectionLink {
 public:
  PanelLink(SerialPort& port, PollMachine& machine, const PortCatalog& catalog);

  bool openPort(std::uint8_t comNumber, int& errorNumber, std::string& errorText) override;
  void closePort() override;
  bool isPortOpen() const override;
  bool write(std::string_view bytes) override;
  void startHandshake() override;
  void startPolling() override;
  void stopLink() override;

 private:
  SerialPort& port_;
  PollMachine& machine_;
  const PortCatalog& catalog_;
};

// The registry's port probe over the catalogue.
PortState ProbePort(const PortCatalog& catalog, int n);

}  // namespace tarn
