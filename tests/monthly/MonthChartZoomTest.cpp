// The monthly chart's zoom arithmetic, on the worked example of a chart at
// L = T = 120 twips, 12000 × 6000, 15 twips per pixel, D = 30, highest shown
// maximum 57 (so the fitted Y maximum is 60).

#include <gtest/gtest.h>

#include "curves/TickLabels.h"
#include "monthly/MonthChartZoom.h"

namespace tarn::monthchart {
namespace {

const ChartGeometry kChart{120, 120, 12000, 6000, 15, 15};
constexpr int kDays = 30;
constexpr double kFit = 60;
const ZoomBox kBox{6120, 7120, 2120, 3120};

// The monthly chart's axes, whose tick rule the zooms follow; the day labels
// of a maximised chart (some 50 fit).
const plot::PlotModel& Axes() {
  static const plot::PlotModel chart = [] {
    plot::PlotModel m;
    SetupMonthChartAxes(m);
    m.axis(plot::AxisId::X).labelsThatFit = 50;
    return m;
  }();
  return chart;
}

void ExpectRanges(const ChartRanges& got, const ChartRanges& want, const char* step) {
  constexpr double kEps = 1e-4;  // the example gives four decimals
  EXPECT_NEAR(got.Xmin, want.Xmin, kEps) << step;
  EXPECT_NEAR(got.Xmax, want.Xmax, kEps) << step;
  EXPECT_NEAR(got.Ymin, want.Ymin, kEps) << step;
  EXPECT_NEAR(got.Ymax, want.Ymax, kEps) << step;
}

TEST(MonthChartZoom, WorkedExample) {
  const ZoomPick pick = SelectZoomArea(kChart, kLeftButton, 6120, 3120, ZoomBox{});
  ASSERT_EQ(pick.action, ZoomPick::Action::Picked);
  EXPECT_FALSE(pick.overflow);
  EXPECT_EQ(pick.box, kBox);
  EXPECT_EQ((std::array<int, 4>{pick.square.left, pick.square.top, pick.square.right, pick.square.bottom}),
            (std::array<int, 4>{341, 141, 475, 275}));

  // Each step starts from the ranges the step named before it left.
  enum class Button { In, Out };
  struct Step {
    const char* name;
    Button button;
    ChartRanges from;
    ChartRanges want;  // Xmin, Xmax, Ymin, Ymax
  };
  const ChartRanges full{0, 31, 0, 200};
  const ChartRanges zoomed = ZoomIn(kChart, full, kBox, kDays, kFit, Axes()).ranges;
  const Step steps[] = {
      {"zoom in from the full month", Button::In, full, {7.82828, 27.39899, 48.97959, 60}},
      {"zoom in again with the same box", Button::In, zoomed, {8.8562, 29.0398, 27.1887, 60}},
      {"zoom out after the zoom in", Button::Out, zoomed, {5.3137, 31, 24.4898, 60}},
      {"zoom out from the full month", Button::Out, full, {0, 31, 0, 60}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const ZoomResult r = s.button == Button::In ? ZoomIn(kChart, s.from, kBox, kDays, kFit, Axes())
                                                : ZoomOut(kChart, s.from, kBox, kDays, kFit, Axes());
    EXPECT_EQ(r.status, ZoomResult::Status::Applied) << s.name;
    ExpectRanges(r.ranges, s.want, s.name);
  }
  ExpectRanges(NoZoom(kDays, kFit), {0, 31, 0, 60}, "no zoom");
}

TEST(MonthChartZoom, ZoomInBeforeFitGivesTheExampleYMaximumAndNeverLeavesTheMonth) {
  // With a fit of 200 (no curve above 0) the Y maximum is 200 whatever the box.
  EXPECT_EQ(ZoomIn(kChart, {0, 31, 0, 200}, kBox, kDays, 200, Axes()).ranges.Ymax, 200);
  // A box at the far right and bottom: X max stops at D + 1, minima at 0.
  const ZoomBox corner{10800, 11800, 4400, 5400};
  const ZoomResult r = ZoomIn(kChart, {0, 31, 0, 200}, corner, kDays, kFit, Axes());
  EXPECT_LE(r.ranges.Xmax, 31);
  EXPECT_GE(r.ranges.Xmin, 0);
  EXPECT_GE(r.ranges.Ymin, 0);
}

TEST(MonthChartZoom, WideningSearchTakesTheFirstMultiplePastTheOldMaximum) {
  // X axis 0..20, D = 30, the box's right edge at value b = 3: 7.5, 3, 6, ... 21, 24.
  const ZoomBox box{902, 1902, 2000, 3000};
  const ZoomResult r = ZoomOut(kChart, {0, 20, 0, 200}, box, kDays, kFit, Axes());
  ASSERT_EQ(r.status, ZoomResult::Status::Applied);
  EXPECT_NEAR(r.ranges.Xmax, 24, 1e-9);
}

TEST(MonthChartZoom, WideningSearchEndsAtOnceWhenTheRightEdgeIsNotAboveZero) {
  // An X maximum below the minimum gives b <= 0: the row never passes Mx + 1.
  const ZoomResult r = ZoomOut(kChart, {0, -4, 0, 200}, kBox, kDays, kFit, Axes());
  ASSERT_EQ(r.status, ZoomResult::Status::Applied);
  EXPECT_EQ(r.ranges.Xmax, 31);
  // A chart whose width lies left of its left edge: b below 0 as well.
  const ChartGeometry inverted{12000, 120, 120, 6000, 15, 15};
  EXPECT_EQ(ZoomOut(inverted, {0, 31, 0, 200}, ZoomBox{200, 1200, 500, 1500}, kDays, kFit, Axes()).ranges.Xmax, 31);
}

TEST(MonthChartZoom, ButtonsDoNothingWithoutABoxOrWithAnEmptyChart) {
  const ChartRanges r{2, 20, 10, 150};
  struct Case {
    const char* name;
    ChartGeometry g;
    ZoomBox box;
    bool in, out;  // whether zoom in / zoom out change anything
  };
  const Case cases[] = {
      {"no box", kChart, ZoomBox{}, false, false},
      {"a box above the chart (Y1 below 0)", kChart, ZoomBox{6120, 7120, -380, 620}, false, false},
      {"width equal to left", ChartGeometry{120, 120, 120, 6000, 15, 15}, kBox, false, false},
      {"height equal to top", ChartGeometry{120, 120, 12000, 120, 15, 15}, kBox, false, true},
  };
  for (const Case& c : cases) {
    const ZoomResult in = ZoomIn(c.g, r, c.box, kDays, kFit, Axes());
    const ZoomResult out = ZoomOut(c.g, r, c.box, kDays, kFit, Axes());
    EXPECT_EQ(in.status == ZoomResult::Status::Applied, c.in) << c.name;
    EXPECT_EQ(out.status == ZoomResult::Status::Applied, c.out) << c.name;
    if (!c.in) ExpectRanges(in.ranges, r, c.name);
    if (!c.out) ExpectRanges(out.ranges, r, c.name);
  }
}

TEST(MonthChartZoom, ClicksOutsideTheZoneAndOtherButtons) {
  const ZoomBox old = kBox;
  struct Case {
    double X, Y;
    int button;
    ZoomPick::Action action;
  };
  // Plot zone: 120 < X < 10920, 120 < Y < 5520.
  const Case cases[] = {
      {120, 3000, kLeftButton, ZoomPick::Action::Nothing},
      {10920, 3000, kLeftButton, ZoomPick::Action::Nothing},
      {6000, 120, kLeftButton, ZoomPick::Action::Nothing},
      {6000, 5520, kLeftButton, ZoomPick::Action::Nothing},
      {6000, 3000, 2, ZoomPick::Action::Cleared},
      {6000, 3000, 4, ZoomPick::Action::Cleared},
  };
  for (const Case& c : cases) {
    const ZoomPick p = SelectZoomArea(kChart, c.button, c.X, c.Y, old);
    EXPECT_EQ(p.action, c.action) << c.X << "," << c.Y;
    EXPECT_EQ(p.box, c.action == ZoomPick::Action::Nothing ? old : ZoomBox{}) << c.X << "," << c.Y;
  }
  // A left click less than 1000 twips down stores Y1 below 0: no zoom follows.
  const ZoomPick high = SelectZoomArea(kChart, kLeftButton, 6000, 620, old);
  ASSERT_EQ(high.action, ZoomPick::Action::Picked);
  EXPECT_EQ(high.box.Y1, -380);
  EXPECT_FALSE(high.box.usable());
  // Beyond 16 bits: the square, but no box.
  const ChartGeometry huge{120, 120, 60000, 6000, 15, 15};
  const ZoomPick far = SelectZoomArea(huge, kLeftButton, 32000, 3000, old);
  EXPECT_EQ(far.action, ZoomPick::Action::Picked);
  EXPECT_TRUE(far.overflow);
  EXPECT_EQ(far.box, ZoomBox{});
}

TEST(MonthChartZoom, DrawnRangeIsSortedAndNeverEmpty) {
  struct Case {
    double min, max, drawnMin, drawnMax;
  };
  const Case cases[] = {{0, 60, 0, 60}, {70, 60, 60, 70}, {60, 60, 60, 61}};
  for (const Case& c : cases) {
    const DrawnRange d = DrawnRangeOf(c.min, c.max);
    EXPECT_EQ(d.min, c.drawnMin);
    EXPECT_EQ(d.max, c.drawnMax);
  }
}

// Zooms in and out, press after press with one box: no axis gets so narrow
// that two of its ticks read the same (the month's axes with one decimal, their
// steps following their ranges); an axis at that width stops narrowing.
TEST(MonthChartZoom, SuccessiveZoomsNeverRepeatALabel) {
  struct Case {
    const char* name;
    ZoomBox box;
    bool in;  // zoom in (else out)
  };
  const Case cases[] = {
      {"in, example box", kBox, true},
      {"in, at the left edge", ZoomBox{130, 1130, 4000, 5000}, true},
      {"in, low right", ZoomBox{10000, 11000, 4300, 5300}, true},
      {"out, at the left edge", ZoomBox{130, 1130, 4000, 5000}, false},
  };
  for (const Case& c : cases) {
    ChartRanges r = NoZoom(kDays, kFit);
    for (int press = 1; press <= 40; ++press) {
      const ZoomResult z = c.in ? ZoomIn(kChart, r, c.box, kDays, kFit, Axes())
                                : ZoomOut(kChart, r, c.box, kDays, kFit, Axes());
      ASSERT_EQ(z.status, ZoomResult::Status::Applied) << c.name;
      r = z.ranges;
      const DrawnRange x = DrawnRangeOf(r.Xmin, r.Xmax), y = DrawnRangeOf(r.Ymin, r.Ymax);
      const plot::PlotModel m = testing::ChartOf({x.min, x.max, y.min, y.max}, 1);
      for (plot::AxisId id : {plot::AxisId::X, plot::AxisId::Left})
        EXPECT_EQ(testing::RepeatedTickLabels(m, id), std::vector<std::string>{})
            << c.name << ", press " << press << ": " << x.min << ".." << x.max;
      EXPECT_TRUE(plot::SpanReadable(x.min, x.max)) << c.name << ", press " << press;
      // The chart's own axes (whole days, one decimal) take the ranges and
      // show two labels at least.
      plot::PlotModel shown = Axes();
      EXPECT_TRUE(shown.setRange(plot::AxisId::X, x.min, x.max)) << c.name << ", press " << press;
      EXPECT_TRUE(shown.setRange(plot::AxisId::Left, y.min, y.max)) << c.name << ", press " << press;
      for (plot::AxisId id : {plot::AxisId::X, plot::AxisId::Left})
        EXPECT_GE(shown.ticks(id).size(), 2u) << c.name << ", press " << press;
    }
  }
}

}  // namespace
}  // namespace tarn::monthchart
