// monthchart-shot: renders the monthly chart window, maximised, over a month of
// made-up history (day 10 missing, day 20 short) into a PNG file, for review.
//
//   monthchart-shot OUT.png [--zoom] [--names]
//     --zoom   after a pick in the middle of the chart and one zoom in
//     --names  with names of their own for every probe (the strip shows them)
//     --pdf F  then the PDF button, saving the chart PDF as F

#include <QApplication>
#include <QTest>
#include <cmath>
#include <cstring>

#include "HistoryFixture.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "monthly/frmCourbesMensile.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/WindowRules.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: monthchart-shot OUT.png [--zoom] [--names]\n");
    return 2;
  }
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  bool zoom = false, names = false;
  QString pdf;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc) pdf = QString::fromLocal8Bit(argv[++i]);
    zoom = zoom || std::strcmp(argv[i], "--zoom") == 0;
    names = names || std::strcmp(argv[i], "--names") == 0;
  }
  tarn::monthlytest::TempFolder logs;
  const int address = 1234;
  tarn::monthlytest::WriteMonth(logs.path(), address, 2026, 12, [](int day, int k) {
    const double t = day - 1 + k / 720.0;
    tarn::monthlytest::Sample s;
    s.probes = {static_cast<int>(std::lround(55 + 8 * std::sin(t * 6.283))),
                static_cast<int>(std::lround(62 + 4 * std::sin(t * 3.1))), 
                static_cast<int>(std::lround(38 + 10 * std::sin(t * 0.4))),
                static_cast<int>(std::lround(20 + 3 * std::cos(t * 6.283))),
                k % 200 < 40 ? 250 : static_cast<int>(std::lround(45 + 5 * std::sin(t)))};
    return s;
  }, {10});
  std::vector<std::string> shortDay;
  for (int k = 0; k < 300; ++k) shortDay.push_back(tarn::monthlytest::SampleLine({{50, 60, 40, 20, 45}}, 20));
  tarn::monthlytest::WriteDayFile(logs.path(), address, 2026, 12, 20, shortDay);

  tarn::SettingsStore settings(logs.path() / "settings.ini");
  settings.set("Anno", "2026");
  settings.set("Mese", "12");
  settings.set("LogFolderInput", logs.path().string());
  settings.set("LastMatricola", "4321");
  const char* probeNames[] = {"Départ", "Retour", "Ballon haut", "Ballon bas", "Solaire"};
  const char* defaults[] = {"S1", "SP", "S3", "S4", "S5"};
  for (int p = 0; p < 5; ++p) settings.set("NomS" + std::to_string(p + 1), names ? probeNames[p] : defaults[p]);
  tarn::Shared shared;
  shared.ControllerAddress = address;
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::FakeDocumentOpener opener;
  tarn::frmCourbesMensile w(shared, settings, messages, dialogs, opener);
  w.show();
  if (!QTest::qWaitFor([&] { return w.activated() && w.monthLoaded(); }, 5000)) std::fprintf(stderr, "not loaded\n");
  QTest::qWait(200);
  if (zoom) {
    auto* chart = w.plot();
    const QPoint at(chart->width() / 2, chart->height() / 2);
    QTest::mousePress(chart, Qt::LeftButton, {}, at);
    QTest::qWait(100);
    w.cmdzoomin_Click();
    QTest::qWait(100);
  }
  const bool ok = w.grab().save(QString::fromLocal8Bit(argv[1]));
  if (!pdf.isEmpty()) {
    dialogs.answers.push_back(pdf);
    w.CmdPDF_Click();
  }
  for (const QString& t : messages.texts()) std::fprintf(stderr, "box: %s\n", t.toUtf8().constData());
  return ok ? 0 : 1;
}
