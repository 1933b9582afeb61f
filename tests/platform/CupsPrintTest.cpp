// Handing print jobs to CUPS: against a real scheduler this test starts
// (cupsd on a private loopback port and folder, a queue refused with
// cupsreject), and through stand-in library calls that give the library's
// errors where no scheduler can run.

#include "platform/CupsSubmit.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <string>

#include "platform/PrinterService.h"
#include "support/Ci.h"

namespace tarn {
namespace {

// A one-page PDF document to print.
QString WriteDocument(const QString& folder) {
  const QString file = QDir(folder).filePath(QStringLiteral("page.pdf"));
  QPdfWriter pdf(file);
  QPainter p(&pdf);
  p.drawText(QPointF(100, 100), QStringLiteral("Courbes"));
  p.end();
  return file;
}

// A loopback address on `port` (0: any free port).
sockaddr_in Loopback(quint16 port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A loopback port free at this moment, 0 when none could be had.
quint16 FreeLoopbackPort() {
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
bool Answers(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a = Loopback(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

QString FindTool(const QString& name) {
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
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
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
    if (!process_.waitForStarted(5000)) return fail(why, "cupsd did not start");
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
    if (!p.waitForFinished(15000) || p.exitCode() != 0)
      return fail(why, "cupsreject failed: " + p.readAll().toStdString());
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

TEST(CupsPrint, ARealSchedulerRefusesTheJobsOfARejectingQueue) {
  PrivateScheduler cups;
  std::string why;
  if (!cups.start({QStringLiteral("Bureau"), QStringLiteral("Refus")}, why)) TARN_MISSING(why);
  ASSERT_TRUE(cups.reject(QStringLiteral("Refus"), QStringLiteral("Plus de papier"), why)) << why;
  // The library, and Qt's printer list through it, speak to this scheduler only.
  qputenv("CUPS_SERVER", cups.server().toUtf8());
  cupsSetServer(cups.server().toUtf8().constData());
  QTemporaryDir folder;
  const QString document = WriteDocument(folder.path());

  const CupsSubmission refused = SubmitToCups(QStringLiteral("Refus"), document, QStringLiteral("Courbes"));
  EXPECT_EQ(refused.jobId, 0);
  EXPECT_TRUE(refused.reason.contains(QStringLiteral("not accepting jobs"))) << refused.reason.toStdString();

  const CupsSubmission taken = SubmitToCups(QStringLiteral("Bureau"), document, QStringLiteral("Courbes"));
  EXPECT_GT(taken.jobId, 0) << taken.reason.toStdString() << cups.errorLog();
  EXPECT_TRUE(taken.reason.isEmpty());

  const CupsSubmission missing = SubmitToCups(QStringLiteral("Absente"), document, QStringLiteral("Courbes"));
  EXPECT_EQ(missing.jobId, 0);
  EXPECT_FALSE(missing.reason.isEmpty());

  // The program's printers: the job on the refusing queue is drawn, then refused.
  SystemPrinterService printers;
  ASSERT_TRUE(printers.printerNames().contains(QStringLiteral("Refus")))
      << printers.printerNames().join(QLatin1Char(',')).toStdString();
  ASSERT_TRUE(printers.setCurrentPrinter(QStringLiteral("Refus")));
  printers.setOrientation(QPageLayout::Landscape);
  std::unique_ptr<PrintJob> job = printers.begin(QStringLiteral("Courbes"));
  ASSERT_NE(job, nullptr);
  EXPECT_GT(job->drawingArea().width(), job->drawingArea().height());
  job->painter().drawRect(job->drawingArea().adjusted(10, 10, -10, -10));
  const PrintResult result = job->finish();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.reason.contains(QStringLiteral("not accepting jobs"))) << result.reason.toStdString();
  // The same on the accepting queue goes through.
  ASSERT_TRUE(printers.setCurrentPrinter(QStringLiteral("Bureau")));
  job = printers.begin(QStringLiteral("Courbes"));
  ASSERT_NE(job, nullptr);
  job->painter().drawRect(job->drawingArea().adjusted(10, 10, -10, -10));
  const PrintResult printed = job->finish();
  EXPECT_TRUE(printed.ok) << printed.reason.toStdString();
}

// Stand-in library calls: one destination with one option, a print call that
// answers as the library does for a queue that refuses jobs.
struct FakeCups {
  static inline bool haveDest = true;
  static inline std::string name, instance, file, title, error;
  static inline int optionCount = 0, prints = 0, frees = 0, jobId = 0;
  static inline cups_option_t option{const_cast<char*>("media"), const_cast<char*>("A4")};
  static inline cups_dest_t dest{const_cast<char*>("Refus"), nullptr, 0, 1, &option};

  static cups_dest_t* GetNamedDest(http_t*, const char* n, const char* i) {
    name = n ? n : "";
    instance = i ? i : "";
    if (!haveDest) {
      error = "The printer or class does not exist.";
      return nullptr;
    }
    return &dest;
  }
  static void FreeDests(int, cups_dest_t*) { ++frees; }
  static int PrintFile(const char* n, const char* f, const char* t, int count, cups_option_t*) {
    ++prints;
    name = n;
    file = f;
    title = t;
    optionCount = count;
    if (jobId == 0) error = "Destination \"Refus\" is not accepting jobs.";
    return jobId;
  }
  static const char* LastError() { return error.c_str(); }
  static CupsCalls Calls() { return {&GetNamedDest, &FreeDests, &PrintFile, &LastError}; }
};

TEST(CupsPrint, TheLibrarysErrorIsTheReasonOfARefusal) {
  const CupsCalls calls = FakeCups::Calls();
  // Refused: no job id, the library's text.
  CupsSubmission s = SubmitToCups(QStringLiteral("Refus/brouillon"), QStringLiteral("/tmp/job.pdf"),
                                  QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 0);
  EXPECT_EQ(s.reason, QStringLiteral("Destination \"Refus\" is not accepting jobs."));
  EXPECT_EQ(FakeCups::instance, "brouillon");
  EXPECT_EQ(FakeCups::name, "Refus");
  EXPECT_EQ(FakeCups::file, "/tmp/job.pdf");
  EXPECT_EQ(FakeCups::title, "Courbes");
  EXPECT_EQ(FakeCups::optionCount, 1);  // the destination's own options
  EXPECT_EQ(FakeCups::frees, 1);
  // Taken: the job id, no reason.
  FakeCups::jobId = 17;
  s = SubmitToCups(QStringLiteral("Refus"), QStringLiteral("/tmp/job.pdf"), QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 17);
  EXPECT_TRUE(s.reason.isEmpty());
  EXPECT_EQ(FakeCups::instance, "");
  // No such destination: nothing printed, the library's text.
  FakeCups::haveDest = false;
  const int prints = FakeCups::prints;
  s = SubmitToCups(QStringLiteral("Absente"), QStringLiteral("/tmp/job.pdf"), QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 0);
  EXPECT_EQ(s.reason, QStringLiteral("The printer or class does not exist."));
  EXPECT_EQ(FakeCups::prints, prints);
  EXPECT_EQ(FakeCups::frees, 2);
}

}  // namespace
}  // namespace tarn
