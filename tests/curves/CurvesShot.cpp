// curves-shot: the curve windows into PNG files, for scripts/screens.
//   curves-shot <folder>
// writes history-chart.png, day-graph.png, live-curves.png and printer.png,
// each window filled from the test fixtures or a small stand-in board.

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "curves/frmCourbes.h"
#include "curves/frmCourbes2.h"
#include "curves/frmPrinter.h"
#include "curves/frmRunTimeCourbes.h"
#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"

namespace {

bool Save(QWidget& w, const QString& file) {
  QTest::qWait(300);
  return w.grab().save(file);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: curves-shot <folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const QString fixture = QStringLiteral(TARN_FIXTURES_DIR "/curves/day_gen2_full.log");
  tarn::Shared shared;
  shared.ControllerVersion = 2;
  shared.ControllerAddress = 12;
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::FakePrinterService printers({QStringLiteral("Bureau"), QStringLiteral("Atelier couleur"),
                                     QStringLiteral("PDF")},
                                    QDir::tempPath());
  bool ok = true;

  dialogs.answers = {fixture};
  {
    tarn::frmCourbes2 chart(shared, messages, dialogs, printers);
    chart.show();
    ok = QTest::qWaitFor([&] { return chart.historyLoaded(); }, 5000) && ok;
    ok = Save(chart, out.filePath(QStringLiteral("history-chart.png"))) && ok;
  }
  dialogs.answers = {fixture};
  {
    tarn::frmCourbes graph(shared, messages, dialogs, printers);
    graph.show();
    ok = QTest::qWaitFor([&] { return graph.historyLoaded(); }, 5000) && ok;
    ok = Save(graph, out.filePath(QStringLiteral("day-graph.png"))) && ok;
  }
  {
    tarn::frmPrinter dialog(shared, printers);
    dialog.show();
    ok = Save(dialog, out.filePath(QStringLiteral("printer.png"))) && ok;
  }
  {
    // A stand-in board: today is entry 0 at slot 3, smooth day curves.
    tarn::RequestEvents events;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (shared.DayTableRequest == tarn::kPending) {
        shared.DayTableReply = tarn::DayEntry{3, 15, 12, 26, 0};
        shared.DayTableRequest = tarn::kIdle;
        emit events.served(tarn::Request::DayTable, tarn::Outcome::Ok);
      }
      if (shared.LogPageRequest == tarn::kPending) {
        for (int j = 0; j < 10; ++j) {
          const int n = shared.LogSampleIndex - 3 * 720 + j;
          tarn::LogSample& s = shared.LogSamples[static_cast<std::size_t>(j)];
          s.S1 = static_cast<std::int16_t>(55 + 8 * std::sin(n / 60.0));
          s.SP = 60;
          s.S3 = static_cast<std::int16_t>(20 + n / 40);
          s.S4 = static_cast<std::int16_t>(45 + 5 * std::cos(n / 25.0));
          s.S5 = 12;
          s.Flow = static_cast<std::int16_t>(n % 90 < 30 ? 35 : 0);
          s.Consumption = static_cast<std::int16_t>(n / 4);
          s.Day = 15;
        }
        shared.LogPageRequest = tarn::kIdle;
        emit events.served(tarn::Request::LogPage, tarn::Outcome::Ok);
      }
    });
    poll.start();
    tarn::ClockReading clock{2026, 12, 15, 14, 30, 0};
    tarn::frmRunTimeCourbes live(shared, events, [](bool) {}, [&] { return clock; });
    live.show();
    ok = QTest::qWaitFor([&] { return live.preloadOver(); }, 20000) && ok;
    shared.LiveValues = {56, 60, 38, 47, 12, 3.5, 180.2};
    shared.LiveValuesNew = true;
    live.Timer1_Timer();
    ok = Save(live, out.filePath(QStringLiteral("live-curves.png"))) && ok;
  }
  return ok ? 0 : 1;
}
