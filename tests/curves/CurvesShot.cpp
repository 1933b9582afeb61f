// curves-shot: the curve windows into PNG files, for scripts/screens.
//   curves-shot <folder>
// writes history-chart.png (the history chart as loaded), history-chart-zoom.png
// (with a zoom box picked), day-graph.png, printer.png, live-curves-wait.png
// (the live curves while they preload, "ATTENDRE ....."), live-curves.png
// (running, with the widest values) and live-curves-lost.png (the link lost,
// "LIAISON PERDUE"), each window filled from the test fixtures or a small
// stand-in board.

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
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "platform/WindowRules.h"

namespace {

const QString kFixture = QStringLiteral(TARN_FIXTURES_DIR "/curves/day_gen2_full.log");

bool Save(QWidget& w, const QString& file) {
  QTest::qWait(300);
  return w.grab().save(file);
}

// What every window of a shot is given.
struct Stage {
  tarn::Shared shared;
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::FakePrinterService printers{
      {QStringLiteral("Bureau"), QStringLiteral("Atelier couleur"), QStringLiteral("PDF")}, QDir::tempPath()};
  Stage() {
    shared.ControllerVersion = 2;
    shared.ControllerAddress = 12;
  }
};

// The history chart as loaded, then with a zoom box picked left of noon.
bool ShootHistoryChart(Stage& s, const QDir& out) {
  s.dialogs.answers = {kFixture};
  tarn::frmCourbes2 chart(s.shared, s.messages, s.dialogs, s.printers);
  chart.show();
  bool ok = QTest::qWaitFor([&] { return chart.historyLoaded(); }, 5000);
  ok = Save(chart, out.filePath(QStringLiteral("history-chart.png"))) && ok;
  tarn::plot::PlotWidget& plot = chart.chart();
  QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(plot.width() * 2 / 5, plot.height() / 2));
  ok = plot.overlaySquare().has_value() && ok;
  return Save(chart, out.filePath(QStringLiteral("history-chart-zoom.png"))) && ok;
}

bool ShootDayGraph(Stage& s, const QDir& out) {
  s.dialogs.answers = {kFixture};
  tarn::frmCourbes graph(s.shared, s.messages, s.dialogs, s.printers);
  graph.show();
  const bool ok = QTest::qWaitFor([&] { return graph.historyLoaded(); }, 5000);
  return Save(graph, out.filePath(QStringLiteral("day-graph.png"))) && ok;
}

bool ShootPrinterChoice(Stage& s, const QDir& out) {
  tarn::frmPrinter dialog(s.shared, s.printers);
  dialog.show();
  return Save(dialog, out.filePath(QStringLiteral("printer.png")));
}

// A stand-in board: today is entry 0 at slot 3, smooth day curves. Pages are
// served only once `servePages` is set.
struct StandInBoard {
  tarn::Shared& shared;
  tarn::RequestEvents events;
  QTimer poll;
  bool servePages = false;
  explicit StandInBoard(tarn::Shared& s) : shared(s) {
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [this] { serve(); });
    poll.start();
  }
  void serve() {
    if (shared.DayTableRequest == tarn::kPending) {
      shared.DayTableReply = tarn::DayEntry{3, 15, 12, 26, 0};
      shared.DayTableRequest = tarn::kIdle;
      emit events.served(tarn::Request::DayTable, tarn::Outcome::Ok);
    }
    if (shared.LogPageRequest == tarn::kPending && servePages) {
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
  }
};

// The live curves while the first page is awaited, then running with the
// widest values their labels show.
bool ShootLiveCurves(Stage& s, const QDir& out) {
  StandInBoard board(s.shared);
  tarn::ClockReading clock{2026, 12, 15, 14, 30, 0};
  tarn::frmRunTimeCourbes live(s.shared, board.events, [](bool) {}, [&] { return clock; });
  // The preload waits inside the window's own loop: the picture of the wait
  // is taken from a timer, which then lets the pages come.
  bool ok = true;
  QTimer::singleShot(200, [&] {
    ok = s.shared.LogPageRequest == tarn::kPending && ok;
    ok = Save(live, out.filePath(QStringLiteral("live-curves-wait.png"))) && ok;
    board.servePages = true;
  });
  live.show();
  ok = QTest::qWaitFor([&] { return live.preloadOver(); }, 20000) && ok;
  s.shared.LiveValues = {990, 60, -30, 47, 12, 3276.7, 3276.7};
  s.shared.LiveValuesNew = true;
  live.Timer1_Timer();
  ok = Save(live, out.filePath(QStringLiteral("live-curves.png"))) && ok;
  // The link lost: the curves stay under "LIAISON PERDUE".
  board.events.setLinkLive([] { return false; });
  live.Timer1_Timer();
  ok = live.linkLostShown() && ok;
  return Save(live, out.filePath(QStringLiteral("live-curves-lost.png"))) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  tarn::PanelApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: curves-shot <folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  Stage stage;
  bool ok = ShootHistoryChart(stage, out);
  ok = ShootDayGraph(stage, out) && ok;
  ok = ShootPrinterChoice(stage, out) && ok;
  ok = ShootLiveCurves(stage, out) && ok;
  return ok ? 0 : 1;
}
