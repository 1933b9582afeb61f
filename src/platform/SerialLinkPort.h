#pragma once
// The poll machine on a SerialPort: frames go out through write(), and
// attach() hands every received byte to the machine and a vanished port to the
// link's error state.

#include "link/PollMachine.h"
#include "platform/SerialPort.h"

namespace tarn {

class SerialLinkPort : public LinkPort {
 public:
  explicit SerialLinkPort(SerialPort& port) : port_(port) {}
  bool write(std::string_view bytes) override { return port_.write(bytes); }

  // Sets the port's onBytes and onLost.
  void attach(PollMachine& machine);

 private:
  SerialPort& port_;
};

}  // namespace tarn
