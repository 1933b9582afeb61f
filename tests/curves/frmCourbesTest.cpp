/*
 * Tests of the day graph window. Each test builds a Graph, which opens the window with queued
 * file-dialog answers so that a day log loads at first show. The tests then check the plot model's
 * curves, ranges and labels, the toolbar's lamps, pad and grid buttons, and printing to the fake
 * printer service. Each later trigger of "mnuApri" takes the next queued answer. Printed pages are
 * read back from the PDF files the fake service writes into the temporary folder.
 */
#include "curves/frmCourbes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "CurvesTestSupport.h"
#include "curves/CurveWindows.h"
#include "curves/GraphToolbar.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using testing::Fixture;

// Members are built in declaration order: folder exists before printers uses its path, and w,
// declared last, is destroyed before the fakes it was given.
struct Graph {
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  QTemporaryDir folder;
  FakePrinterService printers{{QStringLiteral("Bureau")}, folder.path()};
  std::unique_ptr<frmCourbes> w;
  // The dialog gets one answer per call, taken in order.
  explicit Graph(std::deque<std::optional<QString>> answers) {
    shared.ControllerVersion = 2;
    dialogs.answers = std::move(answers);
    w = std::make_unique<frmCourbes>(shared, messages, dialogs, printers);
    // The printer choice always accepts here, so printing goes straight to the fake service.
    w->setPrinterChoice([] { return true; });
    w->show();
    // The file is asked only once the window is on screen, so this waits up to five seconds for
    // the first dialog call. The events are then processed so the load finishes before any check.
    EXPECT_TRUE(testing::WaitFor([&] { return !dialogs.calls.empty(); }, std::chrono::seconds(5)));
    QCoreApplication::processEvents();
  }
  plot::PlotModel& model() { return w->graph().model(); }
};

TEST(frmCourbes, PlotsTheDayAgainstTheTimeOfDay) {
  Graph g({Fixture("day_gen2_full.log")});
  EXPECT_TRUE(g.w->historyLoaded());
  ASSERT_EQ(g.model().curve(0).points.size(), 720u);
  // Time is a fraction of a day: 720 samples two minutes apart put sample 719 at 719/720, which is
  // 1438 minutes, or 23:58.
  EXPECT_DOUBLE_EQ(g.model().curve(0).points[719].x, 719.0 / 720);
  EXPECT_EQ(g.model().label(plot::AxisId::X, 719.0 / 720), "23:58");
  EXPECT_EQ(g.model().title, "VELMOR -  Tarn Control n\xC2\xB0" "0012    13/05/2010");
  // Rescaled to the data: the hours of the day, the temperatures read.
  EXPECT_EQ(g.model().min(plot::AxisId::X), 0);
  // Rescaled to the data, the time axis ends at the last sample, not at a full day.
  EXPECT_DOUBLE_EQ(g.model().max(plot::AxisId::X), 719.0 / 720);
  EXPECT_EQ(g.model().max(plot::AxisId::Left), 199);
  EXPECT_EQ(g.w->graph().mouseMode(), plot::MouseMode::Pan);
  EXPECT_TRUE(g.w->toolbar().lamp(6)->isVisibleTo(g.w.get()));
}

TEST(frmCourbes, GenerationOneAndFailures) {
  // The first answer is the short generation 1 log read at first show; missing.log answers the
  // later "mnuApri".
  Graph g({Fixture("day_gen1_short.log"), Fixture("missing.log")});
  ASSERT_EQ(g.messages.boxes.size(), 1u);
  EXPECT_EQ(g.messages.boxes[0].text, QStringLiteral("     fichier incomplet !    "));
  EXPECT_EQ(g.model().curve(0).points.size(), 100u);
  // A generation 1 log has no seventh curve, so its lamp and caption are hidden.
  EXPECT_FALSE(g.w->toolbar().lamp(6)->isVisibleTo(g.w.get()));
  EXPECT_FALSE(g.w->toolbar().caption(6)->isVisibleTo(g.w.get()));
  EXPECT_EQ(g.model().axis(plot::AxisId::Right).caption, "D\xC3\xA9" "bit (m3/h)");
  auto* print = g.w->findChild<QAction*>(QStringLiteral("mnuStampa"));
  EXPECT_TRUE(print->isEnabled());
  g.w->findChild<QAction*>(QStringLiteral("mnuApri"))->trigger();
  ASSERT_EQ(g.messages.boxes.size(), 2u);
  EXPECT_EQ(g.messages.boxes[1].icon, MessageIcon::Information);
  EXPECT_EQ(g.messages.boxes[1].text, QStringLiteral("Error Number: 53; Description: Fichier introuvable"));
  // Nothing of the earlier day stays to look at or print.
  EXPECT_EQ(g.model().title, "");
  for (std::size_t k = 0; k < g.model().curveCount(); ++k) EXPECT_TRUE(g.model().curve(k).points.empty()) << k;
  EXPECT_FALSE(g.w->historyLoaded());
  EXPECT_FALSE(print->isEnabled());
  // Calling the handler directly checks that it prints nothing even when the disabled action is
  // bypassed.
  g.w->mnuStampa_Click();
  EXPECT_TRUE(g.printers.files.empty());
}

// A day of one sample: the time axis lies around it (an hour either side),
// not across two days, and still shows two labels at least.
TEST(frmCourbes, AOneSampleDayGetsATimeAxisAroundItsSample) {
  testing::TempDir dir("tarn-day");
  const std::filesystem::path one = dir / "0012_20100513.log";
  // The log is one header line and one sample line, with "\r\n" line ends.
  std::ofstream(one, std::ios::binary) << "0012    13/05/2010\r\n 20  61 -3  45  40  120  30  0  1  13\r\n";
  Graph g({QString::fromStdString(one.string())});
  ASSERT_TRUE(g.w->historyLoaded());
  ASSERT_EQ(g.model().curve(0).points.size(), 1u);
  const double x = g.model().curve(0).points[0].x;
  // One hour is 1/24 of a day, so the axis spans an hour either side of the sample.
  EXPECT_DOUBLE_EQ(g.model().min(plot::AxisId::X), x - 1.0 / 24);
  EXPECT_DOUBLE_EQ(g.model().max(plot::AxisId::X), x + 1.0 / 24);
  EXPECT_GE(g.model().ticks(plot::AxisId::X).size(), 2u);
  EXPECT_EQ(g.model().tickLabel(plot::AxisId::X, x), "0:00");
}

TEST(frmCourbes, ToolbarLampsPadAndGrid) {
  Graph g({Fixture("day_gen2_full.log")});
  GraphToolbar& bar = g.w->toolbar();
  // Each lamp click flips the visibility of its curve.
  QTest::mouseClick(bar.lamp(1), Qt::LeftButton);
  EXPECT_FALSE(g.model().curve(1).visible);
  QTest::mouseClick(bar.lamp(1), Qt::LeftButton);
  EXPECT_TRUE(g.model().curve(1).visible);
  // Pressing a pad button releases the others; releasing ends the interaction here.
  QTest::mouseClick(bar.pad(2), Qt::LeftButton);
  EXPECT_EQ(g.w->graph().mouseMode(), plot::MouseMode::ZoomX);
  QTest::mouseClick(bar.pad(1), Qt::LeftButton);
  EXPECT_FALSE(bar.pad(2)->isChecked());
  EXPECT_EQ(g.w->graph().mouseMode(), plot::MouseMode::RubberBand);
  QTest::mouseClick(bar.pad(1), Qt::LeftButton);
  EXPECT_EQ(g.w->graph().mouseMode(), plot::MouseMode::None);
  QTest::mouseClick(bar.pad(4), Qt::LeftButton);
  EXPECT_EQ(g.w->graph().mouseMode(), plot::MouseMode::None);
  // The grid button turns the grid on for both the X and Left axes and changes its own text.
  auto* grid = bar.findChild<QPushButton*>(QStringLiteral("CWButton1"));
  QTest::mouseClick(grid, Qt::LeftButton);
  EXPECT_TRUE(g.model().axis(plot::AxisId::X).grid);
  EXPECT_TRUE(g.model().axis(plot::AxisId::Left).grid);
  EXPECT_EQ(grid->text(), QStringLiteral("Griglia ON"));
  // Rescale after a zoom: back to the data.
  g.model().setRange(plot::AxisId::X, 0.2, 0.3);
  QTest::mouseClick(bar.findChild<QPushButton*>(QStringLiteral("CWButton3")), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(g.model().max(plot::AxisId::X), 719.0 / 720);
}

TEST(frmCourbes, PrintsOneLandscapePageAndStaysBlack) {
  Graph g({Fixture("day_gen2_full.log")});
  g.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(g.printers.files.size(), 1u);
  // After printing, the plot area is black (0) again.
  EXPECT_EQ(g.model().plotAreaColour, 0u);
  QString info = testing::Run(QStringLiteral("pdfinfo"), {g.printers.files[0]});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
  QImage page = testing::PdfPage(g.printers.files[0], g.folder.path(), 144);
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());
  // More than 200 pixels within 30 of navy (20, 40, 110) in the top-left eighth of the page show
  // the logo.
  EXPECT_GT(testing::CountNear(page, QRect(0, 0, page.width() / 8, page.height() / 8), 20, 40, 110, 30), 200);
  // The user cancels the printer choice: nothing printed, still black.
  g.w->setPrinterChoice([] { return false; });
  g.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  EXPECT_EQ(g.printers.files.size(), 1u);
  EXPECT_EQ(g.model().plotAreaColour, 0u);
  EXPECT_TRUE(g.messages.boxes.empty());
  // The print system refuses the job: "Impression impossible" and its reason.
  g.w->setPrinterChoice([] { return true; });
  // A refusal adds its reason on the message's second line.
  g.printers.refusal = QStringLiteral("l'imprimante refuse les travaux d'impression");
  g.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(g.messages.boxes.size(), 1u);
  EXPECT_EQ(g.messages.boxes[0].text,
            QStringLiteral("Impression impossible\nl'imprimante refuse les travaux d'impression"));
  EXPECT_EQ(g.model().plotAreaColour, 0u);
}

}  // namespace
}  // namespace tarn
