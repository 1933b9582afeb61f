#pragma once
// What the registry and the modem dialogue need of the link: its serial port
// and its poll machine. The link session (platform/LinkSession.h) is the
// program's implementation; tests use a fake. Qt-free.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

class ConnectionLink {
 public:
  virtual ~ConnectionLink() = default;

  // Closes the port when it is open, then opens COM n. False: the failure's
  // number and text are left in errorNumber and errorText.
  virtual bool openPort(std::uint8_t comNumber, int& errorNumber, std::string& errorText) = 0;
  virtual void closePort() = 0;
  virtual bool isPortOpen() const = 0;
  // Writes bytes to the open port (the modem's AT commands); false on failure.
  virtual bool write(std::string_view bytes) = 0;

  // The poll machine: start the connect handshake (pending requests of an
  // earlier session are cancelled first), start polling, or stop and go idle.
  virtual void startHandshake() = 0;
  virtual void startPolling() = 0;
  virtual void stopLink() = 0;
};

}  // namespace tarn
