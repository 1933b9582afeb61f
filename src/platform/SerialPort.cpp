#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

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
// 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control, raw; a
// read returns what has come (nothing: EAGAIN, the descriptor is non-blocking).
bool SetLine(int fd) {
  struct termios t {};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, B19200) != 0 || ::cfsetospeed(&t, B19200) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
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

}  // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() {
  onBytes = nullptr;
  onLost = nullptr;
  close();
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
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // Looked at before it is opened: opening a device may act (a watchdog
  // arms, /dev/ptmx makes a terminal), so only a serial line or a
  // pseudo-terminal's slave is ever opened.
  if (::stat(native.constData(), &st) != 0 || !S_ISCHR(st.st_mode) ||
      !IsSerialLineDevice(major(st.st_rdev), minor(st.st_rdev), ReadTtyDrivers())) {
    errorNumber_ = kErrorOther;
    errorText_ = QStringLiteral("%1 n'est pas un port série").arg(who_);
    return false;
  }
  // The lock before the device: nothing is opened on a line another program
  // holds.
  switch (lock_.acquire(native.toStdString())) {
    case PortLock::Result::Taken:
      break;
    case PortLock::Result::Held:
      errorNumber_ = kErrorBusy;
      errorText_ = QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(who_);
      // Another user's lock: that user, not a program of one's own, must let
      // it go.
      if (lock_.foreign()) errorText_ += QStringLiteral(" (%1)").arg(QString::fromStdString(lock_.reason()));
      return false;
    case PortLock::Result::Refused:
      errorNumber_ = kErrorBusy;
      errorText_ = QStringLiteral("Le port série %1 n'est pas utilisé : %2").arg(who_, QString::fromStdString(lock_.reason()));
      return false;
    case PortLock::Result::Unwritable:
      errorNumber_ = kErrorDenied;
      errorText_ = QStringLiteral("Le port série %1 n'est pas utilisé sans son verrou : %2")
                       .arg(who_, QString::fromStdString(lock_.reason()));
      return false;
  }

  const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int system = errno;
    lock_.release();
    if (system == ENOENT || system == ENODEV || system == ENXIO) {
      errorNumber_ = kErrorMissing;
      errorText_ = QStringLiteral("Le port série %1 n'existe pas").arg(who_);
    } else if (system == EACCES || system == EPERM) {
      errorNumber_ = kErrorDenied;
      errorText_ = QStringLiteral("Accès refusé au port série %1 (%2)").arg(who_, DeniedReason(native));
    } else if (system == EBUSY) {
      errorNumber_ = kErrorBusy;
      errorText_ = QStringLiteral("Le port série %1 est utilisé par un autre programme").arg(who_);
    } else {
      errorNumber_ = kErrorOther;
      errorText_ = QStringLiteral("Impossible d'ouvrir le port série %1 : %2")
                       .arg(who_, QString::fromStdString(SystemErrorText(system)));
    }
    return false;
  }
  // No other open of the line while it is ours (root excepted).
  ::ioctl(fd, TIOCEXCL);
  if (!SetLine(fd)) {
    const int system = errno;
    ::close(fd);
    lock_.release();
    errorNumber_ = kErrorOther;
    errorText_ = QStringLiteral("Impossible d'ouvrir le port série %1 : réglage refusé par le port (%2)")
                     .arg(who_, QString::fromStdString(SystemErrorText(system)));
    return false;
  }
  fd_ = fd;
  reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(reader_, &QSocketNotifier::activated, this, &SerialPort::readAvailable);
  writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
  writer_->setEnabled(false);
  connect(writer_, &QSocketNotifier::activated, this, &SerialPort::writePending);
  return true;
}

void SerialPort::close() {
  for (QSocketNotifier** n : {&reader_, &writer_}) {
    if (*n == nullptr) continue;
    (*n)->setEnabled(false);
    (*n)->deleteLater();  // it may be the one whose signal runs now
    *n = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
  sent_ = 0;
  // The line is closed before its lock goes.
  lock_.release();
}

bool SerialPort::isOpen() const { return fd_ >= 0; }

bool SerialPort::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  // The bytes go out as the line takes them, from the event loop; a line
  // that fails then is reported through onLost, once.
  pending_.append(bytes);
  writer_->setEnabled(true);
  return true;
}

void SerialPort::writePending() {
  while (fd_ >= 0 && sent_ < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the line is full: later
    if (n <= 0) {
      lose(lostText());
      return;
    }
    sent_ += static_cast<std::size_t>(n);
  }
  if (fd_ < 0) return;
  pending_.clear();
  sent_ = 0;
  writer_->setEnabled(false);
}

void SerialPort::readAvailable() {
  char chunk[4096];
  while (fd_ >= 0) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Nothing (a hung-up line) or a failure (the other end gone, the
    // adapter pulled out): the port is lost.
    if (n <= 0) {
      lose(lostText());
      return;
    }
    if (onBytes) onBytes(std::string_view(chunk, static_cast<std::size_t>(n)));
  }
}

QString SerialPort::lostText() const {
  return QStringLiteral("Le port série %1 ne répond plus : appareil débranché ou hors service").arg(who_);
}

void SerialPort::lose(const QString& why) {
  close();
  errorText_ = why;
  if (onLost) onLost(why);
}

}  // namespace tarn
