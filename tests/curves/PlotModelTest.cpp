#include "curves/plot/PlotModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

// Every tick of an axis carries its own text: the labels' decimals follow the
// tick step, whatever decimals the axis was given.
TEST(PlotModel, TickLabelsAreDistinct) {
  struct Case {
    const char* name;
    LabelFormat format;
    int decimals;     // the axis's own
    double tickStep;  // 0 = chosen from the range
    double min, max;
  };
  // A 15-pixel drag on a 0..10 flow axis 300 pixels high, and on a 0..200
  // temperature axis 360 pixels high.
  const double flowSpan = 15 * 10.0 / 300, tempSpan = 15 * 200.0 / 360;
  const Case cases[] = {
      {"flat line rescaled", LabelFormat::Numeric, 0, 0, -1, 1},
      {"flat flow line rescaled", LabelFormat::Numeric, 1, 0, 3.5, 5.5},
      {"15-pixel zoom of the flow axis", LabelFormat::Numeric, 1, 0, 4.5, 4.5 + flowSpan},
      {"15-pixel zoom of the temperatures", LabelFormat::Numeric, 0, 0, 52, 52 + tempSpan},
      {"15-pixel zoom, fine", LabelFormat::Numeric, 1, 0, 4.51, 4.51 + flowSpan / 10},
      {"temperatures 0..200, auto", LabelFormat::Numeric, 0, 0, 0, 200},
      {"temperatures 0..200, every 20", LabelFormat::Numeric, 0, 20, 0, 200},
      {"hours 0..24, every hour", LabelFormat::Numeric, 0, 1, 0, 24},
      {"hours 0..24, auto", LabelFormat::Numeric, 0, 0, 0, 24},
      {"zoomed hours", LabelFormat::Numeric, 0, 0, 3.27, 3.52},
      {"a day in h:nn", LabelFormat::HourMinute, 0, 0, 0, 1},
      {"15 minutes in h:nn", LabelFormat::HourMinute, 0, 0, 0.5, 0.5 + 15.0 / 1440},
  };
  for (const Case& c : cases) {
    PlotModel m;
    Axis& a = m.axis(AxisId::Left);
    a.format = c.format;
    a.decimals = c.decimals;
    a.tickStep = c.tickStep;
    m.setRange(AxisId::Left, c.min, c.max);
    const std::vector<double> ticks = m.ticks(AxisId::Left);
    EXPECT_GE(ticks.size(), 2u) << c.name;
    std::vector<std::string> texts;
    for (double v : ticks) texts.push_back(m.tickLabel(AxisId::Left, v));
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << c.name << ": " << ::testing::PrintToString(texts);
    // The axis's own decimals are the fewest shown.
    if (c.format == LabelFormat::Numeric && c.decimals > 0) {
      for (const std::string& t : texts) EXPECT_NE(t.find('.'), std::string::npos) << c.name << ": " << t;
    }
  }
  // A flat line rescaled to -1..1: ticks every 0.5, one decimal.
  PlotModel m;
  m.setRange(AxisId::Left, -1, 1);
  EXPECT_EQ(m.tickStepOf(AxisId::Left), 0.5);
  EXPECT_EQ(m.tickLabel(AxisId::Left, -0.5), "-0.5");
  EXPECT_EQ(m.tickLabel(AxisId::Left, 0), "0.0");
  m.axis(AxisId::Left).tickStep = 0.25;
  EXPECT_EQ(m.tickLabel(AxisId::Left, -0.75), "-0.75");
  // Whole steps keep whole labels.
  m.axis(AxisId::Left).tickStep = 20;
  m.setRange(AxisId::Left, 0, 200);
  EXPECT_EQ(m.tickLabel(AxisId::Left, 40), "40");
  EXPECT_EQ(StepDecimals(0.25), 2);
  EXPECT_EQ(StepDecimals(5), 0);
  EXPECT_EQ(StepDecimals(0.1 + 0.2), 1);
}

// The narrowest readable range: its ticks differ with at most six decimals
// and far above the doubles' spacing; one a little narrower is not readable.
// A rescale of data closer together than that widens to it.
TEST(PlotModel, NarrowestReadableRange) {
  struct Case {
    double lo;
  };
  const Case cases[] = {{0}, {77.6898687512}, {-12.5}, {3276.7}, {1e9}};
  for (const Case& c : cases) {
    const double span = MinimumSpan(c.lo, c.lo) * 1.001;  // just above, against rounding
    EXPECT_TRUE(SpanReadable(c.lo, c.lo + span)) << c.lo;
    EXPECT_TRUE(SpanReadable(c.lo + span, c.lo)) << c.lo;
    EXPECT_FALSE(SpanReadable(c.lo, c.lo + span * 0.9)) << c.lo;
    PlotModel m;
    m.setRange(AxisId::Left, c.lo, c.lo + span);
    const std::vector<double> ticks = m.ticks(AxisId::Left);
    EXPECT_GE(ticks.size(), 2u) << c.lo;
    std::vector<std::string> texts;
    for (double v : ticks) texts.push_back(m.tickLabel(AxisId::Left, v));
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end())
        << c.lo << ": " << ::testing::PrintToString(texts);
    for (const std::string& t : texts) {
      const std::size_t dot = t.find('.');
      EXPECT_LE(dot == std::string::npos ? 0 : t.size() - dot - 1, std::size_t{kMaxStepDecimals}) << t;
    }
  }
  EXPECT_FALSE(SpanReadable(0, std::numeric_limits<double>::infinity()));
  // Two readings a millionth of a degree apart, rescaled.
  PlotModel m;
  Curve c;
  c.points = {{0, 77.6898687512}, {1, 77.6898687519}};
  m.addCurve(c);
  ASSERT_TRUE(m.rescale(AxisId::Left));
  EXPECT_TRUE(SpanReadable(m.min(AxisId::Left), m.max(AxisId::Left)));
  EXPECT_LE(m.min(AxisId::Left), 77.6898687512);
  EXPECT_GE(m.max(AxisId::Left), 77.6898687519);
}

// The tick rule, one table over every kind of axis the charts use: a range
// is taken when the axis then shows two labels at least and no two alike,
// with its own step, ladder and format; any other leaves the axis as it was.
TEST(PlotModel, TheTickRuleWeighsEveryKindOfAxisByItsOwnLabels) {
  struct Kind {
    const char* name;
    double tickStep;
    std::vector<double> ladder;
    double labelsThatFit;
    LabelFormat format;
    int decimals;
  };
  const Kind hours{"hours, every hour", 1, {}, 0, LabelFormat::Numeric, 0};
  const Kind degrees{"degrees, every 20", 20, {}, 0, LabelFormat::Numeric, 0};
  const Kind values{"values, steps from the range", 0, {}, 0, LabelFormat::Numeric, 1};
  const Kind time{"time of day, h:nn", 0, {}, 0, LabelFormat::HourMinute, 0};
  const Kind days{"days, 1 2 5 10", 0, {1, 2, 5, 10}, 40, LabelFormat::Numeric, 1};
  const Kind narrowDays{"days in a narrow window", 0, {1, 2, 5, 10}, 1.5, LabelFormat::Numeric, 1};
  struct Case {
    const Kind* kind;
    double min, max;
    bool taken;
  };
  const Case cases[] = {
      {&hours, 0, 24, true},          {&hours, 3.27, 11.45, true},   {&hours, 3.1, 4.9, false},
      {&hours, 2.9, 4.1, true},       {&degrees, 0, 200, true},      {&degrees, 41, 79, false},
      {&degrees, 39, 61, true},       {&values, 4.5, 4.5005, true},  {&values, 77.68986875, 77.68986876, false},
      {&values, -0.049, -0.048, true}, {&time, 0, 1, true},          {&time, 0.5, 0.5 + 2.0 / 1440, true},
      {&time, 0.5, 0.5 + 50.0 / 86400, false},                       {&time, -1.0 / 24, 1.0 / 24, true},
      {&days, 0, 32, true},           {&days, 7.8, 9.1, true},       {&days, 7.1, 7.9, false},
      {&narrowDays, 7.5, 10.5, true}, {&narrowDays, 7.5, 9.5, true}, {&values, 5, 5, false},
      {&values, 6, 5, false},
  };
  for (const Case& c : cases) {
    PlotModel m;
    Axis& a = m.axis(AxisId::Left);
    a.tickStep = c.kind->tickStep;
    a.stepLadder = c.kind->ladder;
    a.labelsThatFit = c.kind->labelsThatFit;
    a.format = c.kind->format;
    a.decimals = c.kind->decimals;
    const std::string what = std::string(c.kind->name) + " " + std::to_string(c.min) + ".." + std::to_string(c.max);
    EXPECT_EQ(m.readable(AxisId::Left, c.min, c.max), c.taken) << what;
    EXPECT_EQ(m.setRange(AxisId::Left, c.min, c.max), c.taken) << what;
    if (!c.taken) {
      EXPECT_EQ(m.min(AxisId::Left), 0) << what;
      EXPECT_EQ(m.max(AxisId::Left), 1) << what;
      continue;
    }
    EXPECT_EQ(m.min(AxisId::Left), c.min) << what;
    EXPECT_EQ(m.max(AxisId::Left), c.max) << what;
    EXPECT_GE(m.ticks(AxisId::Left).size(), 2u) << what;
  }
  // The ladder: the finest step whose labels fit, the coarsest when none does.
  EXPECT_EQ(LadderStep({1, 2, 5, 10}, 32, 52.9), 1);
  EXPECT_EQ(LadderStep({1, 2, 5, 10}, 32, 11.8), 5);
  EXPECT_EQ(LadderStep({1, 2, 5, 10}, 32, 2.9), 10);
  EXPECT_EQ(LadderStep({1, 2, 5, 10}, 32, 0), 1);
}

// Rescaling a flat or a too narrow set widens it until the tick rule takes it:
// one unit either side of a flat set (an hour on a time axis), the narrowest
// readable span around a narrow one.
TEST(PlotModel, RescaleWidensWhatTheTickRuleWouldRefuse) {
  struct Case {
    const char* name;
    LabelFormat format;
    std::vector<Point> points;
    double min, max;  // NaN: only "around the data, readable"
  };
  const double kAround = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"one sample at midnight", LabelFormat::HourMinute, {{0, 5}}, -1.0 / 24, 1.0 / 24},
      {"one sample at noon", LabelFormat::HourMinute, {{0.5, 5}}, 0.5 - 1.0 / 24, 0.5 + 1.0 / 24},
      {"two samples 20 s apart", LabelFormat::HourMinute, {{0.5, 5}, {0.5 + 20.0 / 86400, 5}}, kAround, kAround},
      {"one value", LabelFormat::Numeric, {{3, 5}}, 2, 4},
  };
  for (const Case& c : cases) {
    PlotModel m;
    m.axis(AxisId::X).format = c.format;
    Curve curve;
    curve.points.assign(c.points.begin(), c.points.end());
    m.addCurve(curve);
    ASSERT_TRUE(m.rescale(AxisId::X)) << c.name;
    if (!std::isnan(c.min)) {
      EXPECT_DOUBLE_EQ(m.min(AxisId::X), c.min) << c.name;
      EXPECT_DOUBLE_EQ(m.max(AxisId::X), c.max) << c.name;
    }
    EXPECT_LE(m.min(AxisId::X), c.points.front().x) << c.name;
    EXPECT_GE(m.max(AxisId::X), c.points.back().x) << c.name;
    EXPECT_GE(m.ticks(AxisId::X).size(), 2u) << c.name;
  }
}

TEST(PlotModel, TicksOfDegenerateRangesAreEmptyOrBounded) {
  PlotModel m;
  // An empty, reversed or endless range is refused: the axis keeps its own.
  for (const auto& [lo, hi] : {std::pair{5.0, 5.0}, {6.0, 5.0}, {0.0, std::numeric_limits<double>::infinity()}}) {
    EXPECT_FALSE(m.setRange(AxisId::Left, lo, hi)) << lo << ".." << hi;
    EXPECT_EQ(m.min(AxisId::Left), 0);
    EXPECT_EQ(m.max(AxisId::Left), 1);
    EXPECT_FALSE(m.ticks(AxisId::Left).empty());
  }
  m.setRange(AxisId::Left, 0, 1e6);
  m.axis(AxisId::Left).tickStep = 1e-3;
  EXPECT_LE(m.ticks(AxisId::Left).size(), 4001u);
}

// A value no label of the axis can write (not finite, or beyond the kind's
// limit) is refused by the tick rule before any step or label is worked out,
// as either end of a range, on every kind of axis; the label texts themselves
// give nothing for it rather than a wrong number or a crash.
TEST(PlotModel, TheTickRuleRefusesWhatNoLabelWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Kind {
    const char* name;
    double tickStep;
    std::vector<double> ladder;
    LabelFormat format;
  };
  const Kind kinds[] = {
      {"h:nn from the range", 0, {}, LabelFormat::HourMinute},
      {"h:nn every hour", 1.0 / 24, {}, LabelFormat::HourMinute},
      {"values from the range", 0, {}, LabelFormat::Numeric},
      {"values every 20", 20, {}, LabelFormat::Numeric},
      {"values on a ladder", 0, {1, 2, 5, 10}, LabelFormat::Numeric},
  };
  struct Value {
    double v;
    bool onHours, onValues;  // labelable on an "h:nn" axis, on a numeric one
  };
  const Value values[] = {
      {nan, false, false},    {inf, false, false},    {-inf, false, false}, {1e14, false, true},
      {-1e14, false, true},   {6.5e15, false, false}, {-1e300, false, false}, {1e300, false, false},
      {1e5, true, true},      {-1e5, true, true},     {1.0000001e5, false, true}, {1e15, false, true},
  };
  for (const Kind& k : kinds) {
    for (const Value& val : values) {
      const bool labelable = k.format == LabelFormat::HourMinute ? val.onHours : val.onValues;
      const std::string what = std::string(k.name) + " " + std::to_string(val.v);
      EXPECT_EQ(Labelable(k.format, val.v), labelable) << what;
      PlotModel m;
      Axis& a = m.axis(AxisId::X);
      a.tickStep = k.tickStep;
      a.stepLadder = k.ladder;
      a.labelsThatFit = 40;
      a.format = k.format;
      // The value as either end, against a finite other end on its side.
      const double other = val.v < 0 ? 0 : -1;
      const double lo = std::isnan(val.v) ? 0 : std::min(val.v, other);
      const double hi = std::isnan(val.v) ? val.v : std::max(val.v, other);
      if (!labelable) {
        EXPECT_FALSE(m.readable(AxisId::X, lo, hi)) << what;
        EXPECT_FALSE(m.setRange(AxisId::X, lo, hi)) << what;
        EXPECT_FALSE(m.setRange(AxisId::X, std::isnan(val.v) ? val.v : lo, std::isnan(val.v) ? 1 : hi)) << what;
        EXPECT_EQ(m.min(AxisId::X), 0) << what;
        EXPECT_EQ(m.max(AxisId::X), 1) << what;
        EXPECT_EQ(m.label(AxisId::X, val.v), "") << what;
        EXPECT_EQ(m.tickLabel(AxisId::X, val.v), "") << what;
      } else {
        EXPECT_TRUE(m.setRange(AxisId::X, lo, hi)) << what;
        for (double t : m.ticks(AxisId::X)) EXPECT_NE(m.tickLabel(AxisId::X, t), "") << what << " tick " << t;
      }
    }
  }
  // The texts at and beyond their limits, called on their own.
  EXPECT_EQ(HourMinuteText(1e5), "2400000:00");
  EXPECT_EQ(HourMinuteText(-1e5), "-2400000:00");
  EXPECT_EQ(HourMinuteText(6.5e15), "");
  EXPECT_EQ(HourMinuteText(1e14), "");
  EXPECT_EQ(HourMinuteText(-1e300), "");
  EXPECT_EQ(HourMinuteText(nan), "");
  EXPECT_EQ(DecimalText(1e15, 0), "1000000000000000");
  EXPECT_EQ(DecimalText(-1e15, 10), "-1000000000000000.0000000000");
  EXPECT_EQ(DecimalText(1e300, 2), "");
  EXPECT_EQ(DecimalText(-inf, 0), "");
  EXPECT_EQ(DecimalText(nan, 1), "");
}

}  // namespace
}  // namespace tarn::plot
