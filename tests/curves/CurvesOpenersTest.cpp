// "Editer historique" in the main window's menu opens the history chart.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CurvesTestSupport.h"
#include "app/CurvesOpeners.h"
#include "curves/frmCourbes2.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"

namespace tarn {
namespace {

TEST(CurvesOpeners, EditerHistoriqueOpensTheHistoryChartModally) {
  QTemporaryDir dir;
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  dialogs.answers = {testing::Fixture("day_gen2_full.log")};
  SettingsStore settings(std::filesystem::path(dir.path().toStdString()) / "t.ini");
  FakePrinterService printers({QStringLiteral("Bureau")}, dir.path());
  frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  InstallCurvesOpeners(window, printers);
  window.show();

  std::size_t points = 0;
  bool modal = false;
  // item->trigger() runs the chart's modal loop and does not return until the chart closes, so a
  // timer firing every 10 ms does the checking from inside that loop. It waits until the active
  // modal widget is the history chart and its history has loaded. Then it stops itself, records
  // whether the chart is modal and how many points the first curve holds, and triggers the chart's
  // mnuUscita action so the loop ends.
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    auto* chart = qobject_cast<frmCourbes2*>(QApplication::activeModalWidget());
    if (chart == nullptr || !chart->historyLoaded()) return;
    probe.stop();
    modal = chart->isModal();
    points = chart->chart().model().curve(0).points.size();
    chart->findChild<QAction*>(QStringLiteral("mnuUscita"))->trigger();
  });
  probe.start();
  QAction* item = window.menuItem(QStringLiteral("mnuViewLog2"));
  ASSERT_NE(item, nullptr);
  item->trigger();  // returns when the chart has closed
  EXPECT_TRUE(modal);
  // The fixture has 720 sample rows, one point each.
  EXPECT_EQ(points, 720u);
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

}  // namespace
}  // namespace tarn
