#pragma once
// What a chart shows, without any drawing: curves of (x, y) points, three axes
// (x, a left and a right value axis), their ranges, captions, grid and label
// forms, the title and the colours. The widget (PlotWidget.h) only paints a
// model; charts and their tests set and read the model directly.
// Qt-free, so the arithmetic of ranges and rescales is tested without a display.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace tarn::plot {

// The top of the history charts' value axis (the day chart and the monthly
// chart), degrees: where the axis starts, and the highest a zoom takes it. A
// chart's top, not the valid range of a reading (kValidHigh, common/
// HistoryFile.h), which ends below it: both are 200, but one may change
// without the other.
inline constexpr double kValueCeiling = 200;

// A y value that marks a point not read (a gap): the line breaks there.
inline constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
inline bool IsGap(double y) { return std::isnan(y); }

struct Point {
  double x = 0;
  double y = 0;
};

enum class AxisId : std::uint8_t { X, Left, Right };

enum class LabelFormat : std::uint8_t {
  Numeric,     // the value with `decimals` decimals
  HourMinute,  // the value is a time in days (0 = midnight), shown "h:nn"
};

struct Axis {
  std::string caption;
  double tickStep = 0;   // distance between labelled ticks; 0 = chosen from the range
  // The steps a step chosen from the range may take, finest first (whole
  // days, say); empty: 1, 2 or 5 times a power of ten ("h:nn": whole minutes
  // and hours).
  std::vector<double> stepLadder;
  // How many labels fit along the axis: a step from the ladder is the finest
  // whose labels fit (0: the finest).
  double labelsThatFit = 0;
  LabelFormat format = LabelFormat::Numeric;
  int decimals = 0;
  bool grid = false;
  bool visible = true;   // labels and caption drawn

  // The range, set only through PlotModel::setRange (the tick rule).
  double min() const { return min_; }
  double max() const { return max_; }

 private:
  friend class PlotModel;
  double min_ = 0;
  double max_ = 1;
};

struct Curve {
  std::string name;
  std::uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
  bool visible = true;
  bool markers = false;             // a small square on every point
  AxisId axis = AxisId::Left;       // Left or Right
  std::size_t capacity = 0;         // ring length: oldest points dropped; 0 = no limit
  std::deque<Point> points;
};

class PlotModel {
 public:
  // Curves --------------------------------------------------------------
  // Adds a curve and returns its index (0-based).
  std::size_t addCurve(Curve curve);
  std::size_t curveCount() const { return curves_.size(); }
  // Removes every curve.
  void clearCurves() { curves_.clear(); }
  Curve& curve(std::size_t i) { return curves_.at(i); }
  const Curve& curve(std::size_t i) const { return curves_.at(i); }

  // Replaces the points of curve i (a gap is a point with y = kGap).
  void setPoints(std::size_t i, std::vector<Point> points);
  // Appends one point to curve i; a full ring drops its oldest point first.
  void append(std::size_t i, Point p);
  // Sets the fixed ring length of every curve (the live chart's 86400 points).
  void setCapacity(std::size_t capacity);

  // Axes ----------------------------------------------------------------
  Axis& axis(AxisId id) { return axes_[Index(id)]; }
  const Axis& axis(AxisId id) const { return axes_[Index(id)]; }
  // Every range of every axis goes through here, from a zoom, a drag, a pan,
  // a rescale or a window's own rule. A range the axis can show (Readable)
  // is set as given and reads back exactly; any other leaves the axis as it
  // was and gives false: a zoom stops there.
  bool setRange(AxisId id, double min, double max);
  double min(AxisId id) const { return axis(id).min(); }
  double max(AxisId id) const { return axis(id).max(); }

  // The tick rule of every axis, values and times alike: the range min..max
  // (min below max, both finite and within the axis's LabelLimit, not
  // narrower than MinimumSpan) shows at
  // least two labelled ticks, and no two of their labels read the same, with
  // the axis's own step, ladder, format and decimals.
  bool readable(AxisId id, double min, double max) const;

  // One-time rescale: the range becomes the exact minimum..maximum of the
  // visible data on that axis (x: of every visible curve; Left/Right: of the
  // visible curves on that side). A flat set gets one unit either side of
  // its value (1; an hour on an "h:nn" axis), a set too narrow for the tick
  // rule the narrowest readable span around its middle; no data leaves the
  // range as it is. Returns false when nothing was rescaled.
  bool rescale(AxisId id);

  // Chart ---------------------------------------------------------------
  std::string title;
  std::uint32_t plotAreaColour = 0x000000;    // inside the axes, 0x00BBGGRR
  std::uint32_t backgroundColour = 0xC0C0C0;  // around the plot area
  std::uint32_t foregroundColour = 0x000000;  // axes, labels, captions
  std::uint32_t gridColour = 0x808080;

  // Labelled ticks of an axis: multiples of the tick step inside the range.
  std::vector<double> ticks(AxisId id) const;
  // The distance between two ticks of an axis (its own step, or one chosen
  // from the range).
  double tickStepOf(AxisId id) const;
  // The text of a label for value v on that axis, with the axis's decimals.
  std::string label(AxisId id, double v) const;
  // The text of a tick's label: with the axis's decimals, or more when the
  // tick step is finer, so that no two ticks read the same. The widget gives
  // the locale's decimal separator, as for every number shown.
  std::string tickLabel(AxisId id, double v, char separator = '.') const;

 private:
  static std::size_t Index(AxisId id) { return static_cast<std::size_t>(id); }
  std::vector<Curve> curves_;
  Axis axes_[3];
};

// About this many labelled ticks on an axis whose step is chosen from its range.
inline constexpr int kTicksWanted = 8;
// The most decimals a tick step may need; a range narrower than MinimumSpan
// would need more (and soon more than a double holds), so a zoom stops there.
inline constexpr int kMaxStepDecimals = 6;
// The narrowest range lo..hi may be narrowed to: its chosen step needs at
// most kMaxStepDecimals decimals and stays far above the spacing of doubles
// at that magnitude, so no two ticks read the same.
double MinimumSpan(double lo, double hi);
// True when the range lo..hi (either order) is at least MinimumSpan wide.
bool SpanReadable(double lo, double hi);

// The largest magnitude a label of each kind writes: an "h:nn" axis holds
// times of up to 100000 days (2400000:00), whose minutes a 64-bit count holds
// many times over; a numeric axis values of up to 1e15, which a fixed
// decimal text writes whole. A range beyond it is refused before any
// conversion, and a label asked for a value beyond it, or not finite, is
// empty: no label rather than a wrong one.
inline constexpr double kHourMinuteLimitDays = 1e5;
inline constexpr double kNumericLimit = 1e15;
double LabelLimit(LabelFormat format);
// True when v is finite and its magnitude at most LabelLimit(format).
bool Labelable(LabelFormat format, double v);

// A "nice" tick step (1, 2 or 5 times a power of ten) giving about `wanted` ticks.
double NiceStep(double span, int wanted);
// Steps for "h:nn" axes, in days: whole minutes and hours.
double NiceTimeStep(double spanDays, int wanted);
// The finest step of `ladder` (finest first) that puts at most `fit` labels
// on `span`; the coarsest when none does. An empty ladder gives 1.
double LadderStep(const std::vector<double>& ladder, double span, double fit);
// "h:nn" of a time in days, rounded to the minute; hours run past 24 for
// values beyond a day and carry a minus sign for negative values. Empty for
// a value that is not Labelable.
std::string HourMinuteText(double days);
// Value with `decimals` decimals, "." separator unless another is given.
// Empty for a value that is not Labelable.
std::string DecimalText(double v, int decimals, char separator = '.');
// The fewest decimals (0..10) that write a multiple of `step` exactly
// (0.25 -> 2, 5 -> 0).
int StepDecimals(double step);

}  // namespace tarn::plot
