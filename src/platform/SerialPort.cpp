#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QSerialPort>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarn {
namespace {

// The group that may open a device ("dialout" on Debian), named in the
// message of a refused port so the cure is plain.
QString DeviceGroup(const QByteArray& path) {
  struct stat st {};
  if (::stat(path.constData(), &st) == 0) {
    if (const struct group* g = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(g->gr_name);
  }
  return QStringLiteral("dialout");
}

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
  connect(port_, &QSerialPort::readyRead, this, &SerialPort::readAvailable);
  connect(port_, &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError e) { handleError(static_cast<int>(e)); });
}

SerialPort::~SerialPort() {
  onBytes = nullptr;
  onLost = nullptr;
  if (port_->isOpen()) port_->close();
}

bool SerialPort::open(const QString& device, const QString& name) {
  close();
  device_ = device;
  if (name.isEmpty()) {
    who_ = device;
  } else if (device.isEmpty()) {
    who_ = name;
  } else {
    who_ = QStringLiteral("%1 (%2)").arg(name, device);
  }
  errorNumber_ = kErrorNone;
  errorText_.clear();

  const QFileInfo info(device);
  if (device.isEmpty() || !info.exists()) {
    errorNumber_ = kErrorMissing;
    errorText_ = QStringLiteral("Le port série %1 n'existe pas").arg(who_);
    return false;
  }
  // One lock per device, whatever link names it.
  const QString path = info.canonicalFilePath();
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
    errorNumber_ = kErrorOther;
    errorText_ = QStringLiteral("%1 n'est pas un port série").arg(who_);
    return false;
  }
  port_->setPortName(path);
  port_->setBaudRate(kBaudRate);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  if (port_->open(QIODevice::ReadWrite)) return true;

  const QSerialPort::SerialPortError e = port_->error();
  const QString why = port_->errorString();
  port_->clearError();
  if (e == QSerialPort::DeviceNotFoundError) {
    errorNumber_ = kErrorMissing;
    errorText_ = QStringLiteral("Le port série %1 n'existe pas").arg(who_);
  } else if (e == QSerialPort::PermissionError) {
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
      errorNumber_ = kErrorDenied;
      errorText_ = QStringLiteral("Accès refusé au port série %1 (droits insuffisants : "
                                  "l'utilisateur n'est pas dans le groupe %2)")
                       .arg(who_, DeviceGroup(native));
    } else {
      errorNumber_ = kErrorBusy;
      errorText_ = QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(who_);
    }
  } else {
    errorNumber_ = kErrorOther;
    errorText_ = QStringLiteral("Impossible d'ouvrir le port série %1 : %2").arg(who_, why);
  }
  return false;
}

void SerialPort::close() {
  if (port_->isOpen()) port_->close();
  port_->clearError();
}

bool SerialPort::isOpen() const { return port_->isOpen(); }

bool SerialPort::write(std::string_view bytes) {
  if (!port_->isOpen()) return false;
  // Qt's buffer goes out as the line takes it, from the event loop; a line
  // that fails then is reported through handleError(), once.
  const qint64 n = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  return n == static_cast<qint64>(bytes.size()) && port_->isOpen();
}

void SerialPort::readAvailable() {
  while (port_->isOpen() && port_->bytesAvailable() > 0) {
    const QByteArray chunk = port_->readAll();
    if (chunk.isEmpty()) break;
    if (onBytes) onBytes(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
  }
}

void SerialPort::handleError(int error) {
  switch (static_cast<QSerialPort::SerialPortError>(error)) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
      return;
    default:
      break;
  }
  // Errors of a failed open are reported by open() itself.
  if (!port_->isOpen()) return;
  lose(lostText());
}

QString SerialPort::lostText() const {
  return QStringLiteral("Le port série %1 ne répond plus : appareil débranché ou hors service").arg(who_);
}

void SerialPort::lose(const QString& why) {
  port_->close();
  port_->clearError();
  errorText_ = why;
  if (onLost) onLost(why);
}

}  // namespace tarn
