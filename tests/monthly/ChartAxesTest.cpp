// One tick rule for every chart of the program: the history chart, the day
// graph, the live curves and the monthly chart are zoomed in press after
// press until their axes stop, then out again. At every step each axis shows
// two labels at least, no two alike, every label 4 pixels clear of its tick
// (read from the picture's pixels), and a curve lying on a bound of its axis
// is drawn, not hidden under the frame.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "curves/AxisPixels.h"
#include "curves/DayFile.h"
#include "curves/GraphToolbar.h"
#include "curves/LiveCurvesRig.h"
#include "curves/TickLabels.h"
#include "curves/frmCourbes.h"
#include "curves/frmCourbes2.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "monthly/frmCourbesMensile.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using plot::AxisId;

// One sample line of a day file: the five temperatures, the flow and the
// consumption in tenths, two further bytes and the day.
std::string SampleLine(const std::array<int, 7>& v, int day) {
  // One blank between fields, and one before each number that is not negative.
  std::ostringstream line;
  for (int x : v) line << (x >= 0 ? " " : "") << x << " ";
  line << " 0  1  " << day;
  return line.str();
}

// A day file of `lines` equal sample lines.
std::filesystem::path WriteEqualDay(const testing::TempDir& dir, const std::array<int, 7>& v, int lines = 720) {
  const std::filesystem::path file = dir / "0012_20100513.log";
  std::ofstream out(file, std::ios::binary);
  out << "0012    13/05/2010\r\n";
  for (int i = 0; i < lines; ++i) out << SampleLine(v, 13) << "\r\n";
  return file;
}

// A chart of one kind, driven as its user drives it.
class Rig {
 public:
  virtual ~Rig() = default;
  virtual plot::PlotWidget& chart() = 0;
  virtual std::vector<AxisId> axes() const = 0;
  // The curves that lie on a bound (or next to it) of their axis at the start
  // and after a zoom out to the limit.
  virtual std::vector<std::size_t> onBound() const = 0;
  // One zoom in (press n, from 0) and one zoom out.
  virtual void zoomIn(int n) = 0;
  virtual void zoomOut() = 0;
};

// The two day windows' file box and printer.
struct DayWindowParts {
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  testing::TempDir dir{"tarn-axes"};
  FakePrinterService printers{{QStringLiteral("Bureau")}, QString::fromStdString(dir.path().string())};
  DayWindowParts() { shared.ControllerVersion = 2; }
  template <typename W>
  void open(W& w) {
    w.setPrinterChoice([] { return true; });
    w.show();
    ASSERT_TRUE(testing::WaitFor([&] { return !dialogs.calls.empty(); }, std::chrono::seconds(5)));
    QCoreApplication::processEvents();
  }
};

// Drags a box of `w` x `h` pixels from the middle of the plot area.
void Drag(plot::PlotWidget& chart, int w, int h) {
  const QPointF c = chart.plotArea(QRectF(chart.rect())).center();
  const QPoint a(qRound(c.x()) - w / 2, qRound(c.y()) - h / 2), b = a + QPoint(w, h);
  QTest::mousePress(&chart, Qt::LeftButton, {}, a);
  QTest::mouseMove(&chart, b);
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, b);
}

// The history chart: a box picked by a click, then "+" and "−".
class HistoryChart : public Rig {
 public:
  HistoryChart() {
    // Two temperatures at 0, the flow and the consumption at 199.9.
    parts_.dialogs.answers = {QString::fromStdString(
        WriteEqualDay(parts_.dir, {0, 0, 100, 150, 199, 1999, 1999}).string())};
    w_ = std::make_unique<frmCourbes2>(parts_.shared, parts_.messages, parts_.dialogs, parts_.printers);
    parts_.open(*w_);
  }
  plot::PlotWidget& chart() override { return w_->chart(); }
  std::vector<AxisId> axes() const override { return {AxisId::X, AxisId::Left}; }
  std::vector<std::size_t> onBound() const override { return {0, 1, 4, 5, 6}; }
  void zoomIn(int n) override {
    if (n == 0) QTest::mouseClick(&chart(), Qt::LeftButton, {}, QPoint(200, 233));
    click("cmdzoomin");
  }
  void zoomOut() override { click("cmdzoomout"); }

 private:
  void click(const char* name) { QTest::mouseClick(w_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton); }
  DayWindowParts parts_;
  std::unique_ptr<frmCourbes2> w_;
};

// The graphs with the toolbar: narrow horizontal and vertical drags, then the
// two rescales.
class ToolbarGraph : public Rig {
 public:
  std::vector<AxisId> axes() const override { return {AxisId::X, AxisId::Left, AxisId::Right}; }
  std::vector<std::size_t> onBound() const override { return {0, 1, 2, 3, 4, 5, 6}; }
  void zoomIn(int n) override {
    // Horizontal and vertical zoom in turn, a box a few pixels across.
    QTest::mouseClick(bar().pad(n % 2 == 0 ? 2 : 3), Qt::LeftButton);
    if (n % 2 == 0) Drag(chart(), 6, 40);
    else Drag(chart(), 40, 4);
  }
  void zoomOut() override {
    QTest::mouseClick(bar().findChild<QPushButton*>(QStringLiteral("CWButton3")), Qt::LeftButton);
    QTest::mouseClick(bar().findChild<QPushButton*>(QStringLiteral("CWButton2")), Qt::LeftButton);
  }

 protected:
  virtual GraphToolbar& bar() = 0;
};

// The day graph: a day of 720 equal samples, each curve on its own level, the
// lowest and highest of each axis on its bounds after the load's rescale (a
// temperature below zero among them).
class DayGraph : public ToolbarGraph {
 public:
  DayGraph() {
    parts_.dialogs.answers = {QString::fromStdString(WriteEqualDay(parts_.dir, {-20, 20, 30, 40, 50, 20, 50}).string())};
    w_ = std::make_unique<frmCourbes>(parts_.shared, parts_.messages, parts_.dialogs, parts_.printers);
    parts_.open(*w_);
  }
  plot::PlotWidget& chart() override { return w_->graph(); }

 protected:
  GraphToolbar& bar() override { return w_->toolbar(); }

 private:
  DayWindowParts parts_;
  std::unique_ptr<frmCourbes> w_;
};

// The live curves: after the preload, each temperature flat on its own level,
// the flow and the consumption flat at 0 (their axis then runs -1..1: labels
// with a minus sign next to their ticks), then the auto-Y and auto-X rescales.
class LiveCurves : public ToolbarGraph {
 public:
  std::vector<std::size_t> onBound() const override { return {0, 1, 2, 3, 4, 5, 6}; }
  LiveCurves() {
    live_.w->show();
    EXPECT_TRUE(testing::WaitFor([&] { return live_.w->preloadOver(); }, std::chrono::seconds(10)));
    plot::PlotModel& m = live_.model();
    const double levels[7] = {10, 20, 30, 40, 50, 0, 0};
    for (std::size_t k = 0; k < 7; ++k) m.setPoints(k, {{0, levels[k]}, {0.4, levels[k]}, {0.8, levels[k]}});
    zoomOut();
  }
  plot::PlotWidget& chart() override { return live_.w->graph(); }

 protected:
  GraphToolbar& bar() override { return live_.w->toolbar(); }

 private:
  testing::Live live_;
};

// The monthly chart: S1 at 0 every hour of the month; a box, then "+" and "−".
class MonthlyChart : public Rig {
 public:
  MonthlyChart() {
    settings_ = std::make_unique<SettingsStore>(home_.path() / "settings.ini");
    settings_->set("Anno", "2026");
    settings_->set("Mese", "12");
    settings_->set("LogFolderInput", logs_.path().string());
    settings_->set("LastMatricola", "4321");
    shared_.ControllerAddress = 1234;
    monthlytest::WriteMonth(logs_.path(), 1234, 2026, 12, [](int, int) {
      monthlytest::Sample s;
      s.probes = {0, 57, 20, 40, 10};
      return s;
    });
    w_ = std::make_unique<frmCourbesMensile>(shared_, *settings_, messages_, dialogs_, opener_);
    w_->show();
    EXPECT_TRUE(testing::WaitFor([&] { return w_->activated() && w_->monthLoaded(); }, std::chrono::seconds(5)));
    QCoreApplication::processEvents();
  }
  plot::PlotWidget& chart() override { return *w_->plot(); }
  std::vector<AxisId> axes() const override { return {AxisId::X, AxisId::Left}; }
  std::vector<std::size_t> onBound() const override { return {0}; }
  void zoomIn(int n) override {
    if (n == 0) {
      const ChartGeometry g = w_->chartGeometry();
      w_->SelectZoomArea(1, g.Left + 0.3 * g.Width, g.Top + 0.6 * g.Height);
    }
    w_->cmdzoomin_Click();
  }
  void zoomOut() override { w_->cmdzoomout_Click(); }

 private:
  monthlytest::TempFolder logs_, home_;
  Shared shared_;
  std::unique_ptr<SettingsStore> settings_;
  FakeMessages messages_;
  FakeFileDialogs dialogs_;
  FakeDocumentOpener opener_;
  std::unique_ptr<frmCourbesMensile> w_;
};

const char* AxisName(AxisId id) { return id == AxisId::X ? "x" : id == AxisId::Left ? "left" : "right"; }

// The tick rule on every axis of the chart as it stands; the number of ticks
// whose clearance was measured is added to `measured`.
void ExpectReadableAxes(Rig& rig, const std::string& when, int& measured) {
  plot::PlotWidget& w = rig.chart();
  const plot::PlotModel& m = w.model();
  const QImage img = w.picture();
  for (AxisId id : rig.axes()) {
    const std::string where = when + ", " + AxisName(id) + " axis " + std::to_string(m.min(id)) + ".." +
                              std::to_string(m.max(id));
    EXPECT_GE(m.ticks(id).size(), 2u) << where;
    EXPECT_EQ(testing::RepeatedTickLabels(m, id), std::vector<std::string>{}) << where;
    const testing::TickClearance c = testing::MeasureTickClearance(w, img, id);
    EXPECT_EQ(c.unlabelled, 0) << where;
    if (c.ticks > c.unlabelled) {
      EXPECT_GE(c.minGap, plot::kLabelClearancePx) << where << ", label " << c.worst;
    }
    measured += c.ticks;
  }
}

void ExpectCurvesOnBoundsDrawn(Rig& rig, const std::string& when) {
  for (std::size_t k : rig.onBound())
    EXPECT_GT(testing::CurvePixels(rig.chart(), k), 40) << when << ": curve " << k;
}

struct Ranges {
  double x0, x1, l0, l1, r0, r1;
  bool operator==(const Ranges&) const = default;
};
Ranges RangesOf(const plot::PlotModel& m) {
  return {m.min(AxisId::X), m.max(AxisId::X), m.min(AxisId::Left), m.max(AxisId::Left),
          m.min(AxisId::Right), m.max(AxisId::Right)};
}

TEST(ChartAxes, EveryChartKeepsReadableLabelsThroughZoomsInAndOutToTheLimit) {
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
  };
  const Kind kinds[] = {
      {"history chart", [] { return std::make_unique<HistoryChart>(); }},
      {"day graph", [] { return std::make_unique<DayGraph>(); }},
      {"live curves", [] { return std::make_unique<LiveCurves>(); }},
      {"monthly chart", [] { return std::make_unique<MonthlyChart>(); }},
  };
  constexpr int kPresses = 40;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<Rig> rig = kind.make();
    int measured = 0;
    ExpectReadableAxes(*rig, "at the start", measured);
    ExpectCurvesOnBoundsDrawn(*rig, "at the start");
    // In, press after press: the axes narrow, then stop.
    bool stopped = false;
    for (int n = 0; n < kPresses; ++n) {
      const Ranges before = RangesOf(rig->chart().model());
      rig->zoomIn(n);
      QCoreApplication::processEvents();
      ExpectReadableAxes(*rig, "zoom in " + std::to_string(n + 1), measured);
      // Two presses in a row that change nothing (one per direction on the graphs).
      if (RangesOf(rig->chart().model()) == before && n >= 2) stopped = true;
    }
    EXPECT_TRUE(stopped);
    // Out, to the limit.
    for (int n = 0; n < kPresses; ++n) {
      rig->zoomOut();
      QCoreApplication::processEvents();
      ExpectReadableAxes(*rig, "zoom out " + std::to_string(n + 1), measured);
    }
    ExpectCurvesOnBoundsDrawn(*rig, "zoomed out");
    EXPECT_GT(measured, 40);
  }
}

}  // namespace
}  // namespace tarn
