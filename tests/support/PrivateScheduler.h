#pragma once
// A CUPS scheduler of the test's own: cupsd in a private folder, listening on
// a free loopback port only, with raw queues that print into /dev/null, and
// the administrator's tools (cupsreject, lpadmin -x) pointed at it. Tests of
// the print paths run their jobs against it; a machine without cupsd skips them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <string>

#include "support/WaitBounds.h"

namespace tarn::testing {

// A loopback address on `port` (0: any free port).
inline sockaddr_in Loopback(quint16 port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A loopback port free at this moment, 0 when none could be had.
inline quint16 FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  quint16 port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// True when something listens on the loopback port.
inline bool Answers(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a = Loopback(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

inline QString FindTool(const QString& name) {
  return QStandardPaths::findExecutable(
      name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
             QStringLiteral("/usr/local/sbin")});
}

// cupsd in a folder of its own, listening on a free loopback port only, with
// raw queues that print into /dev/null. Stopped (and its folder removed) when
// the object goes.
class PrivateScheduler {
 public:
  ~PrivateScheduler() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(testing::ScaledMs(std::chrono::seconds(5)))) {
      process_.kill();
      process_.waitForFinished(testing::ScaledMs(std::chrono::seconds(5)));
    }
  }

  // Starts it with the queues given, all accepting jobs; `why` says what went
  // wrong when it could not start within 15 s.
  bool start(const QStringList& queues, std::string& why) {
    const QString cupsd = FindTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) return fail(why, "cupsd is not installed");
    if (!folder_.isValid()) return fail(why, "no temporary folder");
    port_ = FreeLoopbackPort();
    if (port_ == 0) return fail(why, "no free loopback port");
    const QDir root(folder_.path());
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) root.mkpath(QString::fromLatin1(sub));
    write("cupsd.conf", QStringLiteral("Listen 127.0.0.1:%1\n"
                                       "LogLevel warn\n"
                                       "Browsing No\n"
                                       "WebInterface No\n"
                                       "DefaultAuthType None\n"
                                       "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                       "    Allow 127.0.0.1\n  </Limit>\n</Policy>\n")
                            .arg(port_));
    const QString r = folder_.path();
    write("cups-files.conf", QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                            "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                                            "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                            "FileDevice Yes\n")
                                 .arg(r));
    QString printers;
    for (const QString& q : queues)
      printers += QStringLiteral("<Printer %1>\nState Idle\nAccepting Yes\nDeviceURI file:///dev/null\n</Printer>\n")
                      .arg(q);
    write("printers.conf", printers);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                           QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
    if (!process_.waitForStarted(testing::ScaledMs(std::chrono::seconds(5)))) return fail(why, "cupsd did not start");
    for (int i = 0; i < 150; ++i) {
      if (process_.state() == QProcess::NotRunning) break;
      if (Answers(port_)) return true;
      QThread::msleep(100);
    }
    return fail(why, "cupsd did not answer: " + process_.readAll().toStdString() + errorLog());
  }

  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

  // cupsreject on one queue, as an administrator would.
  bool reject(const QString& queue, const QString& reason, std::string& why) {
    const QString tool = FindTool(QStringLiteral("cupsreject"));
    if (tool.isEmpty()) return fail(why, "cupsreject is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("-h"), server(), QStringLiteral("-r"), reason, queue});
    if (!p.waitForFinished(testing::ScaledMs(std::chrono::seconds(15))) || p.exitCode() != 0)
      return fail(why, "cupsreject failed: " + p.readAll().toStdString());
    return true;
  }

  // lpadmin -x on one queue: the printer is deleted.
  bool remove(const QString& queue, std::string& why) {
    const QString tool = FindTool(QStringLiteral("lpadmin"));
    if (tool.isEmpty()) return fail(why, "lpadmin is not installed");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("-h"), server(), QStringLiteral("-x"), queue});
    if (!p.waitForFinished(testing::ScaledMs(std::chrono::seconds(15))) || p.exitCode() != 0)
      return fail(why, "lpadmin -x failed: " + p.readAll().toStdString());
    return true;
  }

  std::string errorLog() const {
    QFile log(QDir(folder_.path()).filePath(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
  }

 private:
  static bool fail(std::string& why, const std::string& text) {
    why = text;
    return false;
  }
  void write(const char* name, const QString& text) {
    QFile f(QDir(folder_.path()).filePath(QString::fromLatin1(name)));
    if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
  }

  QTemporaryDir folder_;
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace tarn::testing
