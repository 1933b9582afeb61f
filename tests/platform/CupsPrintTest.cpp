// Handing print jobs to CUPS: against a real scheduler this test starts
// (cupsd on a private loopback port and folder, a queue refused with
// cupsreject), and through stand-in library calls that give the library's
// errors where no scheduler can run.

#include "platform/CupsSubmit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <string>

#include "support/BoxLanguage.h"
#include "support/PrivateScheduler.h"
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

using testing::PrivateScheduler;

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
  EXPECT_TRUE(refused.reason.contains(QStringLiteral("l'imprimante refuse les travaux d'impression")))
      << refused.reason.toStdString();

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
  std::unique_ptr<PrintJob> job = printers.begin(QStringLiteral("Courbes")).job;
  ASSERT_NE(job, nullptr);
  EXPECT_GT(job->drawingArea().width(), job->drawingArea().height());
  job->painter().drawRect(job->drawingArea().adjusted(10, 10, -10, -10));
  const PrintResult result = job->finish();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.reason.contains(QStringLiteral("l'imprimante refuse les travaux d'impression")))
      << result.reason.toStdString();
  // The same on the accepting queue goes through.
  ASSERT_TRUE(printers.setCurrentPrinter(QStringLiteral("Bureau")));
  job = printers.begin(QStringLiteral("Courbes")).job;
  ASSERT_NE(job, nullptr);
  job->painter().drawRect(job->drawingArea().adjusted(10, 10, -10, -10));
  const PrintResult printed = job->finish();
  EXPECT_TRUE(printed.ok) << printed.reason.toStdString();
}

// A printer deleted after it was chosen (as while the print box is open):
// the job does not start, and the scheduler's reason comes with it.
TEST(CupsPrint, APrinterDeletedAfterItWasChosenGivesTheSchedulersReason) {
  PrivateScheduler cups;
  std::string why;
  if (!cups.start({QStringLiteral("Bureau"), QStringLiteral("Ancienne")}, why)) TARN_MISSING(why);
  qputenv("CUPS_SERVER", cups.server().toUtf8());
  cupsSetServer(cups.server().toUtf8().constData());
  SystemPrinterService printers;
  ASSERT_TRUE(printers.setCurrentPrinter(QStringLiteral("Ancienne")))
      << printers.printerNames().join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(MissingDestination(QStringLiteral("Ancienne")).isEmpty());
  ASSERT_TRUE(cups.remove(QStringLiteral("Ancienne"), why)) << why;

  EXPECT_FALSE(MissingDestination(QStringLiteral("Ancienne")).isEmpty());
  EXPECT_EQ(printers.currentPrinter(), QStringLiteral("Ancienne"));
  PrintStart start = printers.begin(QStringLiteral("Courbes"));
  EXPECT_EQ(start.job, nullptr);
  EXPECT_FALSE(start.reason.isEmpty());
  bool drawn = false;
  const PrintResult result = PrintDocument(printers, QStringLiteral("Courbes"), [&](PrintJob&) { return drawn = true; });
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(result.reason.isEmpty());
  EXPECT_EQ(PrintFailedText(result.reason), QStringLiteral("Impression impossible\n") + result.reason.trimmed());
  // The printer that stays still prints.
  ASSERT_TRUE(printers.setCurrentPrinter(QStringLiteral("Bureau")));
  const PrintResult printed =
      PrintDocument(printers, QStringLiteral("Courbes"), [](PrintJob& job) {
        job.painter().drawRect(job.drawingArea().adjusted(10, 10, -10, -10));
        return true;
      });
  EXPECT_TRUE(printed.ok) << printed.reason.toStdString() << cups.errorLog();
}

// Stand-in library calls: one destination with one option, a print call that
// answers as the library does for a queue that refuses jobs.
struct FakeCups {
  static inline bool haveDest = true;
  static inline std::string name, instance, file, title;
  static inline ipp_status_t error = IPP_STATUS_OK;
  static inline int optionCount = 0, prints = 0, frees = 0, jobId = 0;
  static inline cups_option_t option{const_cast<char*>("media"), const_cast<char*>("A4")};
  static inline cups_dest_t dest{const_cast<char*>("Refus"), nullptr, 0, 1, &option};

  static cups_dest_t* GetNamedDest(http_t*, const char* n, const char* i) {
    name = n ? n : "";
    instance = i ? i : "";
    if (!haveDest) {
      error = IPP_STATUS_ERROR_NOT_FOUND;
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
    if (jobId == 0) error = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    return jobId;
  }
  static ipp_status_t LastError() { return error; }
  static CupsCalls Calls() { return {&GetNamedDest, &FreeDests, &PrintFile, &LastError}; }
};

// Every status the scheduler may refuse with has its French reason.
TEST(CupsPrint, EveryRefusalHasAFrenchReason) {
  for (const ipp_status_t status :
       {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, IPP_STATUS_ERROR_NOT_FOUND, IPP_STATUS_ERROR_GONE, IPP_STATUS_ERROR_FORBIDDEN,
        IPP_STATUS_ERROR_NOT_AUTHENTICATED, IPP_STATUS_ERROR_NOT_AUTHORIZED, IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED,
        IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, IPP_STATUS_ERROR_BUSY, IPP_STATUS_ERROR_NOT_POSSIBLE,
        IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, IPP_STATUS_ERROR_DEVICE, IPP_STATUS_ERROR_INTERNAL, IPP_STATUS_OK}) {
    const std::string text = CupsErrorText(status).toStdString();
    EXPECT_FALSE(text.empty()) << status;
    EXPECT_TRUE(testing::EnglishWordsInABox(text).empty()) << status << ": " << text;
  }
  EXPECT_EQ(CupsErrorText(IPP_STATUS_ERROR_INTERNAL),
            QStringLiteral("le service d'impression a refus\u00E9 le travail (code IPP 0x0500)"));
}

TEST(CupsPrint, TheLibrarysErrorIsTheReasonOfARefusal) {
  const CupsCalls calls = FakeCups::Calls();
  // Refused: no job id, the library's reason in French.
  CupsSubmission s = SubmitToCups(QStringLiteral("Refus/brouillon"), QStringLiteral("/srv/tarn/job.pdf"),
                                  QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 0);
  EXPECT_EQ(s.reason, QStringLiteral("l'imprimante refuse les travaux d'impression"));
  EXPECT_EQ(FakeCups::instance, "brouillon");
  EXPECT_EQ(FakeCups::name, "Refus");
  EXPECT_EQ(FakeCups::file, "/srv/tarn/job.pdf");
  EXPECT_EQ(FakeCups::title, "Courbes");
  EXPECT_EQ(FakeCups::optionCount, 1);  // the destination's own options
  EXPECT_EQ(FakeCups::frees, 1);
  // Taken: the job id, no reason.
  FakeCups::jobId = 17;
  s = SubmitToCups(QStringLiteral("Refus"), QStringLiteral("/srv/tarn/job.pdf"), QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 17);
  EXPECT_TRUE(s.reason.isEmpty());
  EXPECT_EQ(FakeCups::instance, "");
  // No such destination: nothing printed, the library's reason in French.
  FakeCups::haveDest = false;
  const int prints = FakeCups::prints;
  s = SubmitToCups(QStringLiteral("Absente"), QStringLiteral("/srv/tarn/job.pdf"), QStringLiteral("Courbes"), calls);
  EXPECT_EQ(s.jobId, 0);
  EXPECT_EQ(s.reason, QStringLiteral("imprimante ou classe introuvable"));
  EXPECT_EQ(FakeCups::prints, prints);
  EXPECT_EQ(FakeCups::frees, 2);
}

}  // namespace
}  // namespace tarn
