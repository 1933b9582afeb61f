// "&Imprime" of the event viewer against a real scheduler of the test's own
// (cupsd on a loopback port): a queue that accepts, one refused with
// cupsreject and one deleted after it was chosen. A refused or impossible
// printout says so, with the scheduler's reason on the next line.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include <cups/cups.h>

#include "platform/PrinterService.h"
#include "platform/ProgramFolder.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "records/frmEvenement.h"
#include "support/Ci.h"
#include "support/PrivateScheduler.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

TEST(EventPrintout, RefusedOrGoneQueuesSayWhyAgainstARealScheduler) {
  testing::PrivateScheduler cups;
  std::string why;
  if (!cups.start({QStringLiteral("Bureau"), QStringLiteral("Refus"), QStringLiteral("Ancienne")}, why))
    TARN_MISSING(why);
  ASSERT_TRUE(cups.reject(QStringLiteral("Refus"), QStringLiteral("Plus de papier"), why)) << why;
  qputenv("CUPS_SERVER", cups.server().toUtf8());
  cupsSetServer(cups.server().toUtf8().constData());

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("one.evn"));
  std::ofstream(file.toStdString(), std::ios::binary)
      << "15/12/2026  10.20.30  Tarn Control2 N\xB0 12\r\n"
         "007 20/05/07 15:33 52 61 -05 999 40 01 00 128 001234 03 12 \r\n";

  SystemPrinterService printers;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  dialogs.answers.push_back(file);
  frmEvenement viewer(messages, dialogs, ProgramFolder(), printers);
  viewer.show();
  ASSERT_TRUE(testing::WaitFor([&] { return !dialogs.calls.empty(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(messages.boxes.empty()) << messages.texts().join('|').toStdString();
  auto* print = viewer.findChild<QPushButton*>(QStringLiteral("Command1"));
  ASSERT_NE(print, nullptr);

  struct Case {
    const char* queue;
    bool removeFirst;   // deleted after it was chosen
    const char* reason; // in the box's second line; nullptr: no box
  };
  const Case cases[] = {
      {"Bureau", false, nullptr},
      {"Refus", false, "l'imprimante refuse les travaux d'impression"},
      {"Ancienne", true, ""},  // the scheduler's reason, whatever it is
  };
  for (const Case& c : cases) {
    const QString queue = QString::fromLatin1(c.queue);
    ASSERT_TRUE(printers.setCurrentPrinter(queue)) << c.queue;
    if (c.removeFirst) {
      ASSERT_TRUE(cups.remove(queue, why)) << why;
    }
    messages.boxes.clear();
    QTest::mouseClick(print, Qt::LeftButton);
    if (c.reason == nullptr) {
      EXPECT_TRUE(messages.boxes.empty()) << c.queue << ": " << messages.texts().join('|').toStdString()
                                          << cups.errorLog();
      continue;
    }
    ASSERT_EQ(messages.boxes.size(), 1u) << c.queue;
    const QStringList lines = messages.boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << c.queue << ": " << messages.boxes[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Impression impossible")) << c.queue;
    EXPECT_FALSE(lines[1].trimmed().isEmpty()) << c.queue;
    EXPECT_TRUE(lines[1].contains(QString::fromLatin1(c.reason))) << c.queue << ": " << lines[1].toStdString();
  }
}

}  // namespace
}  // namespace tarn
