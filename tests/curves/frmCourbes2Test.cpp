#include "curves/frmCourbes2.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "CurvesTestSupport.h"
#include "curves/CurveWindows.h"
#include "curves/frmPrinter.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/Lamp.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using testing::CountNear;
using testing::Fixture;

struct Window {
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  QTemporaryDir folder;
  FakePrinterService printers{{QStringLiteral("Bureau"), QStringLiteral("Atelier")}, folder.path()};
  std::unique_ptr<frmCourbes2> w;

  explicit Window(std::deque<std::optional<QString>> answers, int version = 2) {
    shared.ControllerVersion = static_cast<std::int16_t>(version);
    dialogs.answers = std::move(answers);
    w = std::make_unique<frmCourbes2>(shared, messages, dialogs, printers);
    w->setPrinterChoice([this] { return true; });
    w->show();
    // The first show asks for the file once the window is on screen.
    EXPECT_TRUE(testing::WaitFor([&] { return !dialogs.calls.empty() || !w->isVisible(); }, std::chrono::seconds(5)));
    QCoreApplication::processEvents();
  }
  plot::PlotModel& model() { return w->chart().model(); }
  ColourButton* button(const char* name) { return w->findChild<ColourButton*>(QString::fromLatin1(name)); }
  void click(const char* name) {
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

TEST(frmCourbes2, LoadsTheFileAskedOnceAtFirstShow) {
  Window t({Fixture("day_gen2_full.log")});
  ASSERT_EQ(t.dialogs.calls.size(), 1u);
  EXPECT_TRUE(t.dialogs.calls[0].filter.contains(QStringLiteral("*.log")));
  EXPECT_TRUE(t.dialogs.calls[0].filter.contains(QStringLiteral("*.LOG")));
  EXPECT_TRUE(t.w->historyLoaded());
  EXPECT_TRUE(t.messages.boxes.empty());
  EXPECT_EQ(t.model().title, "VELMOR -  Tarn Control n\xC2\xB0" "0012    13/05/2010");
  EXPECT_EQ(t.w->curvesPresent(), 7u);
  // Curve colours from the buttons' mask colours: S1 red 128, green 255, blue 255.
  EXPECT_EQ(t.model().curve(0).colour, 0x00FFFF80u);
  EXPECT_EQ(t.model().curve(5).colour, 0x000080FFu);
  ASSERT_EQ(t.model().curve(0).points.size(), 720u);
  // Sample 360 is drawn at 12:00, the last at 23:58.
  EXPECT_DOUBLE_EQ(t.model().curve(0).points[360].x, 12.0);
  EXPECT_DOUBLE_EQ(t.model().curve(6).points[719].x, 719.0 / 30);
  EXPECT_EQ(t.model().min(plot::AxisId::X), 0);
  EXPECT_EQ(t.model().max(plot::AxisId::X), 24);
  EXPECT_EQ(t.model().max(plot::AxisId::Left), 200);
  // Another show (after the printer dialog, say) keeps the curves and asks nothing.
  t.w->hide();
  t.w->show();
  QTest::qWait(20);
  EXPECT_EQ(t.dialogs.calls.size(), 1u);
  EXPECT_EQ(t.model().curve(0).points.size(), 720u);
}

TEST(frmCourbes2, CancelledOpenBoxClosesTheWindow) {
  Window t({std::nullopt});
  ASSERT_TRUE(testing::WaitFor([&] { return !t.w->isVisible(); }));
  EXPECT_TRUE(t.messages.boxes.empty());
  // "&Ouvrir ..." cancelled closes it too.
  t.dialogs.answers = {std::nullopt};
  t.w->show();
  t.w->findChild<QAction*>(QStringLiteral("mnuApri"))->trigger();
  ASSERT_TRUE(testing::WaitFor([&] { return !t.w->isVisible(); }));
}

// A load that fails after a good one leaves nothing of the earlier day to look
// at, toggle or print: no curve, no title, "&Imprimer ..." off.
TEST(frmCourbes2, AFailedLoadLeavesNothingOfTheEarlierDay) {
  QTemporaryDir dir;
  QString bad = dir.filePath(QStringLiteral("0012_20100514.log"));
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0012    14/05/2010\r\n 52  61 -3  45  40\r\n");
  }
  struct Case { QString path; QString title; } cases[] = {
      {bad, QStringLiteral("Error Number 5")},
      {dir.filePath(QStringLiteral("missing.log")), QStringLiteral("Error Number 53")}};
  for (const Case& c : cases) {
    Window t({Fixture("day_gen2_full.log"), c.path});
    auto* print = t.w->findChild<QAction*>(QStringLiteral("mnuStampa"));
    ASSERT_TRUE(print->isEnabled());
    t.w->findChild<QAction*>(QStringLiteral("mnuApri"))->trigger();
    ASSERT_EQ(t.messages.boxes.size(), 1u);
    EXPECT_EQ(t.messages.boxes[0].icon, MessageIcon::Critical);
    EXPECT_EQ(t.messages.boxes[0].buttons, MessageButtons::AbortRetryIgnore);
    EXPECT_EQ(t.messages.boxes[0].title, c.title);
    EXPECT_FALSE(t.w->historyLoaded());
    EXPECT_EQ(t.model().title, "");
    for (std::size_t k = 0; k < t.model().curveCount(); ++k) EXPECT_TRUE(t.model().curve(k).points.empty()) << k;
    EXPECT_EQ(t.w->curvesPresent(), 0u);
    EXPECT_TRUE(t.w->isVisible());
    // Nothing to print: the item is off, and the handler prints nothing.
    EXPECT_FALSE(print->isEnabled());
    print->trigger();
    t.w->mnuStampa_Click();
    EXPECT_TRUE(t.printers.files.empty());
    // Nothing to toggle either.
    t.click("cmdS1");
    EXPECT_EQ(t.button("cmdS1")->backColour(), kHistoryCurves[0].back);
    // The next good load prints again.
    t.dialogs.answers = {Fixture("day_gen2_full.log")};
    t.w->findChild<QAction*>(QStringLiteral("mnuApri"))->trigger();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(t.model().curve(0).points.size(), 720u);
  }
}

TEST(frmCourbes2, ShortFileWarnsOnceAndAbsentCurveIgnoresItsToggle) {
  Window t({Fixture("day_gen1_short.log")}, 2);
  ASSERT_EQ(t.messages.boxes.size(), 1u);
  EXPECT_EQ(t.messages.boxes[0].text, QStringLiteral("     fichier incomplet !    "));
  EXPECT_EQ(t.messages.boxes[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(t.w->historyLoaded());
  // Nine fields: a generation 1 file whatever the controller.
  EXPECT_EQ(t.w->curvesPresent(), 6u);
  EXPECT_EQ(t.model().curve(0).points.size(), 100u);
  EXPECT_TRUE(t.model().curve(6).points.empty());
  t.click("cmdCONS");
  EXPECT_EQ(t.button("cmdCONS")->backColour(), 0x00FF8080u);
  EXPECT_TRUE(t.model().curve(6).visible);
}

TEST(frmCourbes2, TogglesFlipCurvesButtonColoursAndPixels) {
  Window t({Fixture("day_gen2_full.log"), Fixture("day_gen2_full.log")});
  // SP is flat at 61 in red.
  auto redOnChart = [&] {
    QImage img = t.w->chart().grab().toImage();
    QPoint a = t.w->chart().toPixel(QRectF(t.w->chart().rect()), 6, 61).toPoint();
    return CountNear(img, QRect(a - QPoint(40, 3), a + QPoint(40, 3)), 255, 0, 0, 30);
  };
  EXPECT_GT(redOnChart(), 40);
  t.click("cmdSP");
  EXPECT_EQ(t.button("cmdSP")->backColour(), 0u);
  EXPECT_FALSE(t.model().curve(1).visible);
  EXPECT_EQ(redOnChart(), 0);
  t.click("cmdSP");
  EXPECT_EQ(t.button("cmdSP")->backColour(), 0x000000FFu);
  EXPECT_GT(redOnChart(), 40);
  // S1 starts in its design colour and comes back in its curve colour.
  EXPECT_EQ(t.button("cmdS1")->backColour(), 0x00FFFF00u);
  t.click("cmdS1");
  t.click("cmdS1");
  EXPECT_EQ(t.button("cmdS1")->backColour(), 0x00FFFF80u);
  // A hidden curve stays hidden across a load.
  t.click("cmdS4");
  t.w->findChild<QAction*>(QStringLiteral("mnuApri"))->trigger();
  EXPECT_TRUE(t.w->historyLoaded());
  EXPECT_FALSE(t.model().curve(3).visible);
  EXPECT_EQ(t.button("cmdS4")->backColour(), 0u);
  for (std::size_t k = 0; k < 7; ++k) EXPECT_FALSE(t.model().curve(k).markers);
}

TEST(frmCourbes2, ChartClickPicksTheBoxOfThePureFunctions) {
  Window t({Fixture("day_gen2_full.log")});
  plot::PlotWidget& chart = t.w->chart();
  const QPoint click(200, 233);
  QTest::mouseClick(&chart, Qt::LeftButton, {}, click);
  const double X = click.x() * 15.0, Y = click.y() * 15.0;
  EXPECT_EQ(t.w->zoomBox(), *PickBoxAt(X, Y));
  PickSquare s = PickSquareAt(t.w->chartGeometry(), X, Y);
  ASSERT_TRUE(chart.overlaySquare());
  EXPECT_EQ(*chart.overlaySquare(), QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)));
  // The square is on screen and can be seen: every pixel of its left side
  // that lies on the plot area differs from the plot area's black.
  const QImage img = chart.grab().toImage();
  const QRectF area = chart.plotArea(QRectF(chart.rect()));
  const QColor plotArea = ColourFromBgr(chart.model().plotAreaColour);
  int onArea = 0;
  for (int y = s.top; y <= s.bottom; ++y) {
    if (!area.contains(QPointF(s.left, y))) continue;
    ++onArea;
    EXPECT_NE(img.pixelColor(s.left, y), plotArea) << "y " << y;
  }
  EXPECT_GT(onArea, 10);

  ZoomResult expected = ZoomIn(t.w->chartGeometry(), ChartRanges{0, 24, 0, 200}, t.w->zoomBox(), chart.model());
  t.click("cmdzoomin");
  EXPECT_EQ(chart.model().min(plot::AxisId::X), expected.ranges.Xmin);
  EXPECT_EQ(chart.model().max(plot::AxisId::X), expected.ranges.Xmax);
  EXPECT_EQ(chart.model().min(plot::AxisId::Left), expected.ranges.Ymin);
  EXPECT_EQ(chart.model().max(plot::AxisId::Left), expected.ranges.Ymax);
  // No zoom: values back to 0..200, hours kept, box gone; zoom in then does nothing.
  t.click("cmdnozoom");
  EXPECT_EQ(chart.model().max(plot::AxisId::Left), 200);
  EXPECT_EQ(chart.model().max(plot::AxisId::X), expected.ranges.Xmax);
  EXPECT_FALSE(t.w->zoomBox().usable());
  t.click("cmdzoomin");
  EXPECT_EQ(chart.model().max(plot::AxisId::Left), 200);
  // A right click inside clears the box and the square; a click outside does nothing.
  QTest::mouseClick(&chart, Qt::LeftButton, {}, click);
  QTest::mouseClick(&chart, Qt::RightButton, {}, click);
  EXPECT_FALSE(t.w->zoomBox().usable());
  EXPECT_FALSE(chart.overlaySquare());
  QTest::mouseClick(&chart, Qt::LeftButton, {}, click);
  ZoomBox kept = t.w->zoomBox();
  QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(t.w->zoomBox(), kept);
}

TEST(frmCourbes2, ColourButtonsShowTheKeyboardFocus) {
  Window t({Fixture("day_gen2_full.log")});
  for (const HistoryCurve& c : kHistoryCurves) {
    ColourButton* b = t.button(c.button);
    ASSERT_NE(b, nullptr) << c.button;
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << c.button;
    EXPECT_TRUE(testing::FocusIsShown(*t.w, *b)) << c.button;
  }
  // Also on a hidden curve's black button.
  t.click("cmdS3");
  EXPECT_TRUE(testing::FocusIsShown(*t.w, *t.button("cmdS3")));
}

TEST(frmCourbes2, CaptionsShowTheirWholeTextBesideTheirButtons) {
  Window t({Fixture("day_gen2_full.log")});
  for (std::size_t k = 0; k < kHistoryCurves.size(); ++k) {
    const HistoryCurve& c = kHistoryCurves[k];
    auto* label = t.w->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(k));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
    EXPECT_TRUE(testing::TextFits(*label)) << c.caption;
    // 120 twips right of its button, which stands at its place or right of it;
    // its text a clear gap (6 pixels, what "S1" .. "S4" have) before the next
    // button: "S5" no longer touches "D".
    QAbstractButton* own = t.button(c.button);
    EXPECT_EQ(label->pos(), own->pos() + QPoint(TwipsToPixels(120), 0)) << c.caption;
    EXPECT_GE(own->x(), TwipsRect(c.leftTwips, 240, 1, 1).left()) << c.caption;
    if (k + 1 < kHistoryCurves.size()) {
      EXPECT_GE(t.button(kHistoryCurves[k + 1].button)->x() - testing::TextRight(*label), 6) << c.caption;
    }
  }
}

TEST(frmCourbes2, PrintsTheCurvePageAndTheChartIsBlackAgain) {
  Window t({Fixture("day_gen2_full.log")});
  t.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(t.printers.files.size(), 1u);
  EXPECT_EQ(t.model().plotAreaColour, 0u);
  EXPECT_TRUE(t.messages.boxes.empty());
  QString info = testing::Run(QStringLiteral("pdfinfo"), {t.printers.files[0]});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
  ASSERT_TRUE(m.hasMatch());
  EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble());  // landscape
  // The logo's navy sits in the top-left corner; the chart's plot area is white.
  QImage page = testing::PdfPage(t.printers.files[0], t.folder.path(), 144);
  ASSERT_FALSE(page.isNull());
  const QRect corner(0, 0, page.width() / 8, page.height() / 8);
  EXPECT_GT(CountNear(page, corner, 20, 40, 110, 30), 200);
  EXPECT_EQ(CountNear(page, QRect(page.width() / 2, 0, page.width() / 2, page.height() / 8), 20, 40, 110, 30), 0);
  EXPECT_GT(CountNear(page, QRect(page.width() / 4, page.height() / 4, page.width() / 2, page.height() / 2),
                      255, 255, 255, 5),
            page.width() * page.height() / 8);

  // A job that cannot start: the message, and the chart black again.
  t.printers.failStart = true;
  t.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(t.messages.boxes.size(), 1u);
  EXPECT_EQ(t.messages.boxes[0].text, QStringLiteral("Impression impossible"));
  EXPECT_EQ(t.model().plotAreaColour, 0u);
  EXPECT_EQ(t.printers.files.size(), 1u);

  // A job the print system refuses: the message with its reason.
  t.printers.failStart = false;
  t.printers.refusal = QStringLiteral("l'imprimante refuse les travaux d'impression");
  t.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(t.messages.boxes.size(), 2u);
  EXPECT_EQ(t.messages.boxes[1].text,
            QStringLiteral("Impression impossible\nl'imprimante refuse les travaux d'impression"));
  EXPECT_EQ(t.messages.boxes[1].icon, MessageIcon::Critical);
  EXPECT_EQ(t.model().plotAreaColour, 0u);

  // The printer deleted while the print box was open: the job cannot start,
  // and the box gives the print system's reason on its second line.
  t.printers.refusal.clear();
  t.printers.failStart = true;
  t.printers.startFailure = QStringLiteral("imprimante ou classe introuvable");
  t.w->findChild<QAction*>(QStringLiteral("mnuStampa"))->trigger();
  ASSERT_EQ(t.messages.boxes.size(), 3u);
  EXPECT_EQ(t.messages.boxes[2].text, QStringLiteral("Impression impossible\nimprimante ou classe introuvable"));
  EXPECT_EQ(t.model().plotAreaColour, 0u);
}

TEST(frmPrinter, ChoosingMakesThePrinterCurrentAtOnce) {
  QTemporaryDir dir;
  Shared shared;
  FakePrinterService printers({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("B")},
                              dir.path());
  printers.setCurrentPrinter(QStringLiteral("C"));
  {
    // Opening selects the first printer; cancelling keeps it current.
    shared.DialogResult = true;
    frmPrinter d(shared, printers);
    EXPECT_FALSE(shared.DialogResult);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("  Printer"));
    EXPECT_EQ(printers.currentPrinter(), QStringLiteral("A"));
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdAnnulla")), Qt::LeftButton);
    EXPECT_FALSE(shared.DialogResult);
    EXPECT_EQ(printers.currentPrinter(), QStringLiteral("A"));
  }
  {
    frmPrinter d(shared, printers);
    auto* list = d.findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_EQ(list->count(), 4);
    list->setCurrentRow(2);
    EXPECT_EQ(printers.currentPrinter(), QStringLiteral("C"));
    list->setCurrentRow(3);  // the second "B": the first of that name
    EXPECT_EQ(printers.currentPrinter(), QStringLiteral("B"));
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdStampa")), Qt::LeftButton);
    EXPECT_TRUE(shared.DialogResult);
  }
  {
    frmPrinter d(shared, printers);
    d.show();
    d.close();  // the close box
    EXPECT_FALSE(shared.DialogResult);
  }
  // No printer: no dialog, the message, False.
  FakePrinterService none({}, dir.path());
  FakeMessages messages;
  shared.DialogResult = true;
  EXPECT_FALSE(frmPrinter::Choose(shared, none, messages, nullptr));
  EXPECT_FALSE(shared.DialogResult);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Aucune imprimante installée")});
}

}  // namespace
}  // namespace tarn
