#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QSerialPort>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/RegularFile.h"
#include "common/SystemErrorText.h"
#include "platform/TtyDrivers.h"

namespace tarn {
namespace {

QString UserName(uid_t uid) {
  if (const struct passwd* pw = ::getpwuid(uid)) return QString::fromLocal8Bit(pw->pw_name);
  return QString::number(uid);
}

// Why the user may not open a device, named so that the cure is plain: the
// group that owns it ("dialout" on Debian) when that group has the right, or
// else the only user who has it.
// Why a serial device did not open, for the cases the caller does not name
// itself, in French.
QString OpenFailureReason(QSerialPort::SerialPortError error, int system) {
  switch (error) {
    case QSerialPort::OpenError: return QStringLiteral("le port est déjà ouvert");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("réglage refusé par le port");
    case QSerialPort::ResourceError: return QStringLiteral("le port n'est plus disponible");
    default: return QString::fromStdString(SystemErrorText(system));
  }
}

QString DeniedReason(const QByteArray& path) {
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return QStringLiteral("droits insuffisants");
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
    const struct group* g = ::getgrgid(st.st_gid);
    const QString group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    return QStringLiteral("droits insuffisants : l'utilisateur n'est pas dans le groupe %1").arg(group);
  }
  if ((st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR)) {
    return QStringLiteral("droits insuffisants : seul l'utilisateur %1 peut l'ouvrir").arg(UserName(st.st_uid));
  }
  return QStringLiteral("droits insuffisants : personne ne peut l'ouvrir");
}

// The lock file a serial device leaves while a program holds it (uucp style,
// as Qt writes it: "LCK.." and the path below /dev with "/" as "_"), in the
// first lock folder that holds one.
QString LockFileOf(const QString& device) {
  QString name = device;
  if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                             "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
    const QString file = QString::fromLatin1(folder) + QLatin1String("/LCK..") + name;
    if (QFileInfo::exists(file)) return file;
  }
  return {};
}

// " (verrou <file> de l'utilisateur <name>, processus <pid>)" when the port is
// held through another user's lock file: then the user, not a program of his
// own, must let it go. Empty otherwise.
// A lock file is its process number, then a few short lines (Qt's adds the
// program's and the machine's names); anything longer is no lock file.
constexpr std::size_t kLockFileBytes = 4096;

QString ForeignLock(const QString& device) {
  const QString file = LockFileOf(device);
  if (file.isEmpty()) return {};
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0 || st.st_uid == ::geteuid()) return {};
  // A lock file holds its process number as text; another user's file is read
  // as any file the panel did not make: a regular file only, a few bytes.
  const RegularFileRead lock = ReadRegularFile(QFile::encodeName(file).constData(), kLockFileBytes);
  std::string pid = lock.ok() ? lock.bytes : std::string();
  pid.erase(0, pid.find_first_not_of(" \t"));
  pid.erase(std::min(pid.size(), pid.find_first_of(" \t\r\n")));
  QString text = QStringLiteral(" (verrou %1 de l'utilisateur %2").arg(file, UserName(st.st_uid));
  if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) {
    text += QStringLiteral(", processus %1").arg(QString::fromStdString(pid));
  }
  return text + QLatin1Char(')');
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
  // Looked at before it is opened: opening a device may act (a watchdog
  // arms, /dev/ptmx makes a terminal), so only a serial line or a
  // pseudo-terminal's slave is ever opened.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode) ||
      !IsSerialLineDevice(major(st.st_rdev), minor(st.st_rdev), ReadTtyDrivers())) {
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
  errno = 0;
  if (port_->open(QIODevice::ReadWrite)) return true;

  // The system's reason of the failed open, kept before anything else runs;
  // Qt's own text is English under every locale but its translations'.
  const int system = errno;
  const QSerialPort::SerialPortError e = port_->error();
  const QString why = OpenFailureReason(e, system);
  port_->clearError();
  if (e == QSerialPort::DeviceNotFoundError) {
    errorNumber_ = kErrorMissing;
    errorText_ = QStringLiteral("Le port série %1 n'existe pas").arg(who_);
  } else if (e == QSerialPort::PermissionError) {
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
      errorNumber_ = kErrorDenied;
      errorText_ = QStringLiteral("Accès refusé au port série %1 (%2)").arg(who_, DeniedReason(native));
    } else {
      errorNumber_ = kErrorBusy;
      errorText_ = QStringLiteral("Le port série %1 est utilisé par un autre programme%2").arg(who_, ForeignLock(path));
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
