#include "curves/plot/PlotModel.h"

#include <gtest/gtest.h>

namespace tarn::plot {
namespace {

PlotModel TwoCurves() {
  PlotModel m;
  Curve a;
  a.points = {{0, 5}, {1, kGap}, {2, -3}, {3, 12}};
  Curve b;
  b.axis = AxisId::Right;
  b.points = {{-1, 100}, {4, 100}};
  m.addCurve(a);
  m.addCurve(b);
  return m;
}

TEST(PlotModel, RangesReadBackExactly) {
  PlotModel m;
  m.setRange(AxisId::X, 3.27, 11.4521);
  m.setRange(AxisId::Left, 40.2300001, 196.91);
  EXPECT_EQ(m.min(AxisId::X), 3.27);
  EXPECT_EQ(m.max(AxisId::X), 11.4521);
  EXPECT_EQ(m.min(AxisId::Left), 40.2300001);
  EXPECT_EQ(m.max(AxisId::Left), 196.91);
}

TEST(PlotModel, RescaleFitsVisibleDataOfItsAxisSkippingGaps) {
  PlotModel m = TwoCurves();
  ASSERT_TRUE(m.rescale(AxisId::Left));
  EXPECT_EQ(m.min(AxisId::Left), -3);
  EXPECT_EQ(m.max(AxisId::Left), 12);
  ASSERT_TRUE(m.rescale(AxisId::X));
  EXPECT_EQ(m.min(AxisId::X), -1);
  EXPECT_EQ(m.max(AxisId::X), 4);
  // Flat data: +-1 around it.
  ASSERT_TRUE(m.rescale(AxisId::Right));
  EXPECT_EQ(m.min(AxisId::Right), 99);
  EXPECT_EQ(m.max(AxisId::Right), 101);
  // Hidden curves do not count; no data leaves the range alone.
  m.curve(1).visible = false;
  m.setRange(AxisId::Right, 0, 7);
  EXPECT_FALSE(m.rescale(AxisId::Right));
  EXPECT_EQ(m.max(AxisId::Right), 7);
  ASSERT_TRUE(m.rescale(AxisId::X));
  EXPECT_EQ(m.min(AxisId::X), 0);
  EXPECT_EQ(m.max(AxisId::X), 3);
}

TEST(PlotModel, RingKeepsTheNewestPoints) {
  PlotModel m;
  m.addCurve(Curve{});
  m.setCapacity(3);
  for (int i = 0; i < 5; ++i) m.append(0, {double(i), double(i)});
  ASSERT_EQ(m.curve(0).points.size(), 3u);
  EXPECT_EQ(m.curve(0).points.front().x, 2);
  EXPECT_EQ(m.curve(0).points.back().x, 4);
  m.setPoints(0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(m.curve(0).points.front().x, 1);
}

TEST(PlotModel, TicksAndLabels) {
  PlotModel m;
  m.setRange(AxisId::X, 0, 24);
  m.axis(AxisId::X).tickStep = 2;
  auto t = m.ticks(AxisId::X);
  ASSERT_EQ(t.size(), 13u);
  EXPECT_EQ(t.front(), 0);
  EXPECT_EQ(t.back(), 24);
  m.axis(AxisId::Left).decimals = 1;
  EXPECT_EQ(m.label(AxisId::Left, 2.25), "2.2");
  EXPECT_EQ(m.label(AxisId::Left, -0.01), "0.0");
  m.axis(AxisId::X).format = LabelFormat::HourMinute;
  struct Case { double days; const char* text; } cases[] = {
      {0, "0:00"}, {1.0 / 720, "0:02"}, {0.5, "12:00"}, {719.0 / 720, "23:58"}, {1, "24:00"},
      {10.25 / 24, "10:15"}, {-1.0 / 1440, "-0:01"}};
  for (const Case& c : cases) EXPECT_EQ(m.label(AxisId::X, c.days), c.text) << c.days;
  // Auto steps for a day in "h:nn" fall on whole hours.
  m.axis(AxisId::X).tickStep = 0;
  m.setRange(AxisId::X, 0, 1);
  for (double v : m.ticks(AxisId::X)) EXPECT_EQ(HourMinuteText(v).substr(HourMinuteText(v).find(':')), ":00");
}

TEST(PlotModel, TicksOfDegenerateRangesAreEmptyOrBounded) {
  PlotModel m;
  m.setRange(AxisId::Left, 5, 5);
  EXPECT_TRUE(m.ticks(AxisId::Left).empty());
  m.setRange(AxisId::Left, 0, 1e6);
  m.axis(AxisId::Left).tickStep = 1e-3;
  EXPECT_LE(m.ticks(AxisId::Left).size(), 4001u);
}

}  // namespace
}  // namespace tarn::plot
