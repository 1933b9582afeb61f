#pragma once
// The serial line to the controller or its modem: 19200 baud, 8 data bits, no
// parity, 1 stop bit, no flow control, raw. Every received byte is handed to
// onBytes in order. A port that vanishes while open (a USB adapter pulled out,
// the other end of a pseudo-terminal gone) is closed and reported once through
// onLost; the program keeps running.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "platform/PortLock.h"

class QSocketNotifier;

namespace tarn {

class SerialPort : public QObject {
  Q_OBJECT
 public:
  static constexpr int kBaudRate = 19200;

  // Error numbers of a failed open, as the connection messages show them.
  static constexpr int kErrorNone = 0;
  static constexpr int kErrorMissing = 8002;  // no such device
  static constexpr int kErrorBusy = 8005;     // another program holds it
  static constexpr int kErrorDenied = 8010;   // no access rights
  static constexpr int kErrorOther = 8020;    // any other failure

  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  // Opens the device (a path such as /dev/ttyUSB0), closing a port open
  // before. Only a serial line or a pseudo-terminal's slave is opened (see
  // TtyDrivers.h); anything else is refused before any open ("n'est pas un
  // port série"). The port's lock (PortLock.h) is taken first: a port whose
  // lock a live process holds, whose lock's place holds something else, or
  // whose lock cannot be written is not opened. False on failure:
  // errorNumber() and errorText() say why, with the cure (the group that has
  // the right, the user whose lock file holds the port). `name` ("COM 5")
  // names the port in the messages beside its device.
  bool open(const QString& device, const QString& name = {});
  void close();
  bool isOpen() const;
  QString device() const { return device_; }

  // Queues the bytes in order after those written before; they go out from
  // the event loop as the line takes them. False when the port is closed or
  // the bytes could not be queued; a line that fails later is reported
  // through onLost.
  bool write(std::string_view bytes);

  int errorNumber() const { return errorNumber_; }
  QString errorText() const { return errorText_; }

  std::function<void(std::string_view)> onBytes;  // received bytes, in order
  // The port vanished; it is closed already. Called once per loss, from the
  // event loop.
  std::function<void(const QString&)> onLost;

 private:
  void readAvailable();
  void writePending();
  void lose(const QString& why);
  QString lostText() const;  // the message of a vanished port

  int fd_ = -1;
  QSocketNotifier* reader_ = nullptr;
  QSocketNotifier* writer_ = nullptr;
  std::string pending_;      // bytes the line has not taken yet
  std::size_t sent_ = 0;     // of pending_, gone out already
  PortLock lock_;
  QString device_;
  QString who_;  // the port as the messages name it
  int errorNumber_ = kErrorNone;
  QString errorText_;
};

}  // namespace tarn
