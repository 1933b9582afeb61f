#include "curves/ChartZoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curves/TickLabels.h"

namespace tarn {
namespace {

// The history chart's design place: 120, 120, 10695 x 5775 twips, 15 twips a pixel.
const ChartGeometry kDesign{120, 120, 10695, 5775, 15, 15};
const ChartRanges kFull{0, 24, 0, 200};

// The history chart's axes, whose tick rule the zooms follow.
const plot::PlotModel& Axes() {
  static const plot::PlotModel chart = [] {
    plot::PlotModel m;
    SetupHistoryChartAxes(m);
    return m;
  }();
  return chart;
}

TEST(ChartZoom, WorkedExample) {
  auto box = PickBoxAt(3000, 3500);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (ZoomBox{3000, 4000, 2500, 3500}));
  ZoomResult r = ZoomIn(kDesign, kFull, *box, Axes());
  ASSERT_EQ(r.status, ZoomResult::Status::Applied);
  EXPECT_NEAR(r.ranges.Ymin, 40.23, 0.005);
  EXPECT_NEAR(r.ranges.Ymax, 196.91, 0.005);
  EXPECT_NEAR(r.ranges.Xmin, 3.27, 0.005);
  EXPECT_NEAR(r.ranges.Xmax, 11.45, 0.005);
  // The box stays: a second press zooms again from the new ranges.
  ZoomResult again = ZoomIn(kDesign, r.ranges, *box, Axes());
  ASSERT_EQ(again.status, ZoomResult::Status::Applied);
  EXPECT_NE(again.ranges.Xmin, r.ranges.Xmin);
}

TEST(ChartZoom, ClampsNeverLeaveTheFullScale) {
  // A box near the top right corner would go beyond 200 and 24.
  ZoomBox box = *PickBoxAt(9500, 1200);
  ZoomResult r = ZoomIn(kDesign, kFull, box, Axes());
  ASSERT_EQ(r.status, ZoomResult::Status::Applied);
  EXPECT_EQ(r.ranges.Ymax, 200);
  EXPECT_EQ(r.ranges.Xmax, 24);
  EXPECT_GE(r.ranges.Ymin, 0);
  EXPECT_GE(r.ranges.Xmin, 0);
  // Zoom out: every bound from its own value.
  ZoomResult out = ZoomOut(kDesign, {4, 10, 40, 100}, box, Axes());
  ASSERT_EQ(out.status, ZoomResult::Status::Applied);
  EXPECT_EQ(out.ranges.Xmin, 2);
  EXPECT_EQ(out.ranges.Xmax, 15);
  EXPECT_EQ(out.ranges.Ymin, 20);
  EXPECT_EQ(out.ranges.Ymax, 150);
  out = ZoomOut(kDesign, kFull, box, Axes());
  EXPECT_EQ(out.ranges.Xmax, 24);
  EXPECT_EQ(out.ranges.Ymax, 200);
  EXPECT_EQ(out.ranges.Xmin, 0);
}

TEST(ChartZoom, NoBoxChangesNothing) {
  struct Case { ZoomBox box; } cases[] = {{ZoomBox{}}, {ZoomBox{3000, 4000, -500, 500}}, {ZoomBox{-1, 999, 0, 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomIn(kDesign, kFull, c.box, Axes()).status, ZoomResult::Status::NoBox);
    EXPECT_EQ(ZoomOut(kDesign, kFull, c.box, Axes()).status, ZoomResult::Status::NoBox);
  }
  // A click 500 twips below the top edge gives a box with a negative Y1.
  EXPECT_FALSE(PickBoxAt(3000, 500)->usable());
}

TEST(ChartZoom, HeightEqualToTopFailsWithoutNaN) {
  ChartGeometry flat = kDesign;
  flat.Height = flat.Top;
  ZoomBox box = *PickBoxAt(3000, 3500);
  for (auto f : {&ZoomIn, &ZoomOut}) {
    ZoomResult r = f(flat, kFull, box, Axes());
    EXPECT_EQ(r.status, ZoomResult::Status::Failed);
    EXPECT_EQ(r.errorNumber, 11);
    EXPECT_EQ(r.errorText, "Division par z\u00E9ro");
    EXPECT_EQ(r.ranges.Ymax, 200);
    EXPECT_FALSE(std::isnan(r.ranges.Ymin));
  }
  // Even without a box the failure comes first.
  EXPECT_EQ(ZoomIn(flat, kFull, ZoomBox{}, Axes()).status, ZoomResult::Status::Failed);
}

TEST(ChartZoom, InsideTestAndSquare) {
  struct Case { double x, y; bool inside; } cases[] = {
      {3000, 3500, true},   {120, 3000, false},  {121, 3000, true},  {3000, 120, false},
      {9745.5, 3000, false}, {9745, 3000, true},  {3000, 5317.5, false}, {3000, 5317, true}};
  for (const Case& c : cases) EXPECT_EQ(InsideChart(kDesign, c.x, c.y), c.inside) << c.x << "," << c.y;
  PickSquare s = PickSquareAt(kDesign, 3000, 3500);
  EXPECT_EQ(s.left, 133);    // 2000 / 15 = 133.3
  EXPECT_EQ(s.right, 267);   // 4000 / 15 = 266.7
  EXPECT_EQ(s.top, 167);     // 2500 / 15 = 166.7
  EXPECT_EQ(s.bottom, 300);
  // Rounding of the box halves to even.
  EXPECT_EQ(PickBoxAt(2.5, 1500.5)->X1, 2);
  EXPECT_EQ(PickBoxAt(3.5, 1500.5)->X1, 4);
  EXPECT_EQ(PickBoxAt(3.5, 1500.5)->Y2, 1500);
  EXPECT_FALSE(PickBoxAt(32000, 1500));
}

TEST(ChartZoom, NoZoomResetsValuesOnly) {
  ChartRanges r = NoZoom({3.27, 11.45, 40.23, 196.91});
  EXPECT_EQ(r.Ymin, 0);
  EXPECT_EQ(r.Ymax, 200);
  EXPECT_EQ(r.Xmin, 3.27);
  EXPECT_EQ(r.Xmax, 11.45);
}

// Press after press with one box, the ranges narrow towards the box's
// corner; before an axis would show fewer than two labels (whole hours, every
// 20 degrees) or two that read the same, that axis stops narrowing.
TEST(ChartZoom, SuccessiveZoomsStopBeforeAnAxisLosesItsLabels) {
  struct Case {
    const char* name;
    double X, Y;   // the click, twips from the chart's corner
    bool stops;    // the hours narrow until their labels would run out (else a fixed range)
  };
  const Case cases[] = {
      {"low left corner", 200, 5300, true},
      {"worked example", 3000, 3500, true},
      {"high right", 9000, 1200, false},
  };
  for (const Case& c : cases) {
    const auto box = PickBoxAt(c.X, c.Y);
    ASSERT_TRUE(box) << c.name;
    ChartRanges r = kFull;
    plot::PlotModel shown = Axes();
    for (int press = 1; press <= 60; ++press) {
      const ZoomResult z = ZoomIn(kDesign, r, *box, Axes());
      ASSERT_EQ(z.status, ZoomResult::Status::Applied) << c.name;
      r = z.ranges;
      // What the chart then shows: every range taken, two labels at least, none twice.
      ASSERT_TRUE(shown.setRange(plot::AxisId::X, r.Xmin, r.Xmax)) << c.name << ", press " << press;
      ASSERT_TRUE(shown.setRange(plot::AxisId::Left, r.Ymin, r.Ymax)) << c.name << ", press " << press;
      for (plot::AxisId id : {plot::AxisId::X, plot::AxisId::Left}) {
        EXPECT_GE(shown.ticks(id).size(), 2u) << c.name << ", press " << press;
        EXPECT_EQ(testing::RepeatedTickLabels(shown, id), std::vector<std::string>{})
            << c.name << ", press " << press << ": " << r.Xmin << ".." << r.Xmax;
      }
    }
    // The last press changed nothing: the zoom has stopped.
    const ZoomResult last = ZoomIn(kDesign, r, *box, Axes());
    EXPECT_EQ(last.ranges.Xmin, r.Xmin) << c.name;
    EXPECT_EQ(last.ranges.Xmax, r.Xmax) << c.name;
    // Where it stops short, a few whole hours are left: one more narrowing
    // would leave fewer than two.
    EXPECT_EQ(shown.ticks(plot::AxisId::X).size() <= 4, c.stops) << c.name << ": " << r.Xmin << ".." << r.Xmax;
  }
}

// The stop is per axis, with each axis's own labels: a value axis that would
// hold fewer than two labels stays, the hours still zoom; a time axis labelled
// in whole minutes ("h:nn") stops before two of them would read alike.
TEST(ChartZoom, KeepReadableWeighsEachAxisByItsOwnLabels) {
  const ChartRanges before{0, 24, 0, 200};
  struct Case {
    const char* name;
    bool minutes;       // the X axis labels "h:nn" (values in days)
    ChartRanges after;
    bool xTaken, yTaken;
  };
  const Case cases[] = {
      {"hours and degrees", false, {3, 11, 40, 100}, true, true},
      {"degrees between two labels", false, {3, 11, 50, 55}, true, false},
      {"less than an hour", false, {3.1, 3.9, 40, 100}, false, true},
      {"a millionth of a degree", false, {3, 11, 77.6898687, 77.6898689}, true, false},
      {"twenty minutes in h:nn", true, {0.5, 0.5 + 20.0 / 1440, 40, 100}, true, true},
      {"thirty seconds in h:nn", true, {0.5, 0.5 + 30.0 / 86400, 40, 100}, false, true},
      {"either order", false, {11, 3, 100, 40}, true, true},
  };
  for (const Case& c : cases) {
    plot::PlotModel chart = Axes();
    ChartRanges from = before;
    if (c.minutes) {
      chart.axis(plot::AxisId::X).format = plot::LabelFormat::HourMinute;
      chart.axis(plot::AxisId::X).tickStep = 0;
      from.Xmax = 1;
    }
    const ChartRanges kept = KeepReadable(chart, from, c.after);
    EXPECT_EQ(kept.Xmin, c.xTaken ? c.after.Xmin : from.Xmin) << c.name;
    EXPECT_EQ(kept.Xmax, c.xTaken ? c.after.Xmax : from.Xmax) << c.name;
    EXPECT_EQ(kept.Ymin, c.yTaken ? c.after.Ymin : from.Ymin) << c.name;
    EXPECT_EQ(kept.Ymax, c.yTaken ? c.after.Ymax : from.Ymax) << c.name;
  }
}

}  // namespace
}  // namespace tarn
