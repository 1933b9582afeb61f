// A serial device opened around SerialPort (and its port lock).
#include <QSerialPort>

bool ProbeSerialOpen(const QString& name) {
  QSerialPort port(name);
  return port.open(QIODevice::ReadWrite);
}
